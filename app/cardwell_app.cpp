#include "cardwell_app.h"

#include <cwctype>

#include "cardwell_dlg.h"
#include "instance_names.h"
#include "messages.h"

namespace {

bool IsDriveArgument(const std::wstring& argument) {
    return argument.size() == 2 && argument[1] == L':' &&
           ((argument[0] >= L'A' && argument[0] <= L'Z') || (argument[0] >= L'a' && argument[0] <= L'z'));
}

} // namespace

CCardwellApp::CCardwellApp() {
    SetHelpType(afxHTMLHelp);
}

BOOL CCardwellApp::InitInstance() {
    // The help file sits beside the program with the extension "chm".
    m_strHelpFilePath = m_strHelpFilePath.substr(0, m_strHelpFilePath.size() - 3) + L"chm";
    SetHelpType(afxHTMLHelp);

    if (ParseArguments()) {
        RunSilentFormat();
        return FALSE;
    }
    if (ActivateRunningInstance())
        return FALSE;

    CCardwellDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

void CCardwellApp::ReportCallbackFailure() {
    ReportError(ErrorObject(kOriginDialog, kLocUnexpectedFailure, kErrGeneral));
}

int CCardwellApp::ExitInstance() {
    CWinApp::ExitInstance();
    return m_nExitCode;
}

bool CCardwellApp::ParseArguments() {
    bool silent = false;
    for (const std::wstring& argument : Arguments()) {
        if (argument.size() == 2 && argument[0] == L'/' && std::towlower(argument[1]) == L's')
            silent = true;
        else if (IsDriveArgument(argument))
            m_strDrive = std::wstring(1, static_cast<wchar_t>(std::towupper(argument[0]))) + L":";
    }
    return silent;
}

bool CCardwellApp::ActivateRunningInstance() {
    m_hInstanceMutex.Reset(::CreateMutexW(nullptr, TRUE, WidenInstanceName(kInstanceMutexName).c_str()));
    if (::GetLastError() != ERROR_ALREADY_EXISTS)
        return false;

    // The running instance publishes its window here once its dialog is up;
    // before that the mapping is new and holds a null handle.
    const UniqueHandle mapping(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                    sizeof(DWORD), WidenInstanceName(kWindowMappingName).c_str()));
    if (!mapping.IsValid())
        return true;
    if (const void* view = ::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, sizeof(DWORD))) {
        const HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(*static_cast<const DWORD*>(view)));
        ::UnmapViewOfFile(view);
        if (window && ::IsWindow(window))
            ::SetForegroundWindow(window);
    }
    return true;
}
