#include "win_app.h"

#include <shellapi.h>

#include "wnd.h"

namespace {
CWinApp* g_pApp = nullptr;
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

CWinApp::CWinApp() {
    g_pApp = this;
}

CWinApp::~CWinApp() {
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    return 0;
}

int CWinApp::DoMessageBox(const wchar_t* text, UINT type) const {
    return ::MessageBoxW(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr, text, m_strAppName.c_str(), type);
}

void CWinApp::ReportCallbackFailure() {}

void CWinApp::InitFrameworkState(HINSTANCE instance) {
    m_hInstance = instance;

    std::wstring path(MAX_PATH, L'\0');
    DWORD length;
    while ((length = ::GetModuleFileNameW(instance, &path[0], static_cast<DWORD>(path.size()))) == path.size())
        path.resize(path.size() * 2);
    path.resize(length);

    const std::size_t name = path.find_last_of(L"\\/") + 1;
    const std::size_t dot = path.find_last_of(L'.');
    const std::size_t stem = dot != std::wstring::npos && dot > name ? dot : path.size();
    m_strAppName = path.substr(name, stem - name);
    m_strHelpFilePath = path.substr(0, stem) + (m_eHelpType == afxHTMLHelp ? L".CHM" : L".HLP");

    int count = 0;
    if (LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        m_arguments.assign(argv + (count > 0 ? 1 : 0), argv + count);
        ::LocalFree(argv);
    }
}

BOOL AfxWinInit(HINSTANCE instance) {
    CWinApp* app = AfxGetApp();
    if (!app)
        return FALSE;
    app->InitFrameworkState(instance);
    return TRUE;
}

int AfxWinMain(HINSTANCE instance) {
    if (!AfxWinInit(instance))
        return -1;
    CWinApp* app = AfxGetApp();
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
