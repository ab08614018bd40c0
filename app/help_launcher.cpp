#include "help_launcher.h"

#include <windows.h>

#include <vector>

namespace {

// The hh.exe of the system's Windows folder; empty when the folder is unknown.
// On a terminal server GetWindowsDirectoryW would answer the user's own
// folder, which holds no viewer.
std::wstring HelpViewerPath() {
    std::wstring folder(MAX_PATH, L'\0');
    UINT length = ::GetSystemWindowsDirectoryW(&folder[0], static_cast<UINT>(folder.size()));
    if (length >= folder.size()) {
        folder.resize(length);
        length = ::GetSystemWindowsDirectoryW(&folder[0], static_cast<UINT>(folder.size()));
    }
    if (length == 0 || length >= folder.size())
        return std::wstring();
    folder.resize(length);
    if (folder.back() != L'\\')
        folder += L'\\';
    return folder + L"hh.exe";
}

} // namespace

void LaunchHelp(const std::wstring& helpFilePath) {
    const std::wstring viewer = HelpViewerPath();
    if (viewer.empty())
        return;
    const std::wstring text = L"\"" + viewer + L"\" \"" + helpFilePath + L"\"";
    // CreateProcessW may write into the command line.
    std::vector<wchar_t> commandLine(text.begin(), text.end());
    commandLine.push_back(L'\0');

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(viewer.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process))
        return;
    // The viewer runs on its own; its handles are not needed.
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
}
