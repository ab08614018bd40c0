#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CWnd;

// How the application's help file is opened; the default help path's extension follows it.
enum AppHelpType {
    afxWinHelp,
    afxHTMLHelp,
};

// The application object: one per program, constructed before start-up.
// Start-up calls InitInstance; when it returns FALSE no message loop runs and
// ExitInstance's value becomes the process exit code.
class CWinApp {
public:
    CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    virtual BOOL InitInstance();
    // Pumps messages until WM_QUIT; returns ExitInstance's value.
    virtual int Run();
    virtual int ExitInstance();

    // Shows a message box owned by the main window, captioned with the
    // application's name, and returns the button pressed.
    int DoMessageBox(const wchar_t* text, UINT type) const;

    // Called where a callback from the system caught what its own handlers
    // let through; the callback then returns as handled. Does nothing here.
    virtual void ReportCallbackFailure();

    void SetHelpType(AppHelpType type) { m_eHelpType = type; }
    // The arguments after the program name.
    const std::vector<std::wstring>& Arguments() const { return m_arguments; }

    HINSTANCE m_hInstance = nullptr;
    // The program file's name without its extension.
    std::wstring m_strAppName;
    // The program's own path with the help type's extension.
    std::wstring m_strHelpFilePath;
    CWnd* m_pMainWnd = nullptr;

private:
    friend BOOL AfxWinInit(HINSTANCE instance);
    void InitFrameworkState(HINSTANCE instance);

    AppHelpType m_eHelpType = afxWinHelp;
    std::vector<std::wstring> m_arguments;
};

// The one application object.
CWinApp* AfxGetApp();

// Ties the application object to a module: its handle, name, help path and
// the process's arguments. Start-up calls it; a test calls it for its own module.
BOOL AfxWinInit(HINSTANCE instance);

// The program's start-up, called from its entry point.
int AfxWinMain(HINSTANCE instance);
