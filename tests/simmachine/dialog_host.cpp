// A tiny program that meets the machine as the formatter's dialog does: it
// checks that its user is an administrator before it loads CARDHUB.DLL, then
// keeps one window that lists the drives again on device arrivals and
// removals, formats on a worker thread and starts the help viewer. Its title
// tells what it saw (dialog_host.h).
#include <windows.h>
#include <dbt.h>
#include <winioctl.h>

#include <string>
#include <vector>

#include "dd_functions.h"
#include "dialog_host.h"
#include "unique_handle.h"

namespace {

constexpr UINT kWorkerDone = WM_APP; // wParam: the worker's error code
constexpr DWORD kSectorsWritten = 4;

DDEnumSDDriveFn g_enumDrives = nullptr;
DDChkSDCardFn g_checkCard = nullptr;
wchar_t g_drive = 0; // the first listed drive, which Start formats
HANDLE g_worker = nullptr;

DWORD CheckAdministrator() {
    HANDLE opened = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened))
        return kHostNoToken;
    const UniqueHandle token(opened);
    DWORD length = 0;
    if (::GetTokenInformation(token.Get(), TokenGroups, nullptr, 0, &length))
        return kHostLengthKnown;
    std::vector<DWORD> buffer((length + sizeof(DWORD) - 1) / sizeof(DWORD));
    if (!::GetTokenInformation(token.Get(), TokenGroups, buffer.data(), length, &length))
        return kHostNoGroups;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                    &administrators))
        return kHostNoSid;
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    bool member = false;
    for (DWORD i = 0; i < groups->GroupCount && !member; ++i)
        member = ::EqualSid(groups->Groups[i].Sid, administrators) != FALSE;
    ::FreeSid(administrators);
    return member ? kHostClosed : kHostNotAdmin;
}

void SetTitle(HWND window, const std::wstring& text) {
    ::SetWindowTextW(window, text.c_str());
}

// Lists the drives whose cards are present, as the dialog's drive list does.
void RefreshDrives(HWND window) {
    std::uint32_t mask = 0;
    std::wstring listed;
    if (g_enumDrives(&mask, 0) == 0)
        for (std::uint32_t drive = 1; drive <= 26; ++drive) {
            std::uint16_t status = 0;
            if ((mask & (1u << drive)) && g_checkCard(drive, &status) == 0 && (status & kCardPresent))
                listed.push_back(static_cast<wchar_t>(L'@' + drive));
        }
    g_drive = listed.empty() ? 0 : listed[0];
    SetTitle(window, kTitleDrives + listed);
}

// The drive's disk, opened as the NT drive object opens it.
UniqueHandle OpenDiskOf(wchar_t drive, DWORD& error) {
    const std::wstring volumePath = std::wstring(L"\\\\.\\") + drive + L":";
    const DWORD access = GENERIC_READ | GENERIC_WRITE;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const UniqueHandle volume(
        ::CreateFileW(volumePath.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr));
    STORAGE_DEVICE_NUMBER number = {};
    DWORD returned = 0;
    if (!volume.IsValid() || !::DeviceIoControl(volume.Get(), IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number,
                                                sizeof number, &returned, nullptr)) {
        error = ::GetLastError();
        return UniqueHandle();
    }
    const std::wstring diskPath = L"\\\\.\\PhysicalDrive" + std::to_wstring(number.DeviceNumber);
    UniqueHandle disk(::CreateFileW(diskPath.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_FLAG_NO_BUFFERING,
                                    nullptr));
    error = disk.IsValid() ? NO_ERROR : ::GetLastError();
    return disk;
}

DWORD WriteSectors(wchar_t drive) {
    DWORD error = NO_ERROR;
    const UniqueHandle disk = OpenDiskOf(drive, error);
    std::vector<BYTE> sector(512, 0xF6);
    for (DWORD i = 0; i < kSectorsWritten && error == NO_ERROR; ++i) {
        DWORD done = 0;
        if (!::WriteFile(disk.Get(), sector.data(), static_cast<DWORD>(sector.size()), &done, nullptr))
            error = ::GetLastError();
    }
    return error;
}

// The worker as the dialog's: the system stays awake while it writes.
DWORD WINAPI Worker(LPVOID parameter) {
    const HWND window = static_cast<HWND>(parameter);
    ::SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    const DWORD error = WriteSectors(g_drive);
    ::PostMessageW(window, kWorkerDone, error, 0);
    ::SetThreadExecutionState(ES_CONTINUOUS);
    return 0;
}

void Start(HWND window) {
    if (g_worker) {
        SetTitle(window, kTitleBusy);
        return;
    }
    g_worker = ::CreateThread(nullptr, 0, Worker, window, 0, nullptr);
    SetTitle(window, g_worker ? kTitleFormatting : kTitleNoThread + std::to_wstring(::GetLastError()));
}

// The help viewer as the dialog starts it: by name, with the help file beside the program.
void LaunchHelp(HWND window) {
    wchar_t own[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring commandLine = L"hh.exe " + std::wstring(own, length).substr(0, length - 3) + L"chm";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION started = {};
    if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS,
                          nullptr, nullptr, &startup, &started)) {
        SetTitle(window, kTitleHelpFailed + std::to_wstring(::GetLastError()));
        return;
    }
    const UniqueHandle process(started.hProcess), thread(started.hThread);
    SetTitle(window, kTitleHelpStarted);
}

void Command(HWND window, WORD id) {
    switch (id) {
    case kHostStart:
        Start(window);
        break;
    case kHostClose:
        if (g_worker)
            SetTitle(window, kTitleBusy);
        else
            ::DestroyWindow(window);
        break;
    case kHostHelp:
        LaunchHelp(window);
        break;
    case kHostExitNow:
        ::ExitProcess(kHostEndedNow);
    default:
        break;
    }
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DEVICECHANGE: {
        const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
        if ((wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) && header &&
            header->dbch_devicetype == DBT_DEVTYP_VOLUME)
            RefreshDrives(window);
        return TRUE;
    }
    case WM_COMMAND:
        Command(window, LOWORD(wParam));
        return 0;
    case kWorkerDone:
        ::CloseHandle(g_worker);
        g_worker = nullptr;
        SetTitle(window, wParam == NO_ERROR ? kTitleFormatted : kTitleWriteFailed + std::to_wstring(wParam));
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(kHostClosed);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

} // namespace

int main() {
    if (const DWORD refused = CheckAdministrator())
        return static_cast<int>(refused);

    wchar_t own[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring path(own, length);
    path.erase(path.find_last_of(L'\\') + 1);
    const HMODULE hub = ::LoadLibraryExW((path + L"CARDHUB.DLL").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    g_enumDrives = hub ? Resolve<DDEnumSDDriveFn>(hub, "DDEnumSDDrive") : nullptr;
    g_checkCard = hub ? Resolve<DDChkSDCardFn>(hub, "DDChkSDCard") : nullptr;
    if (!g_enumDrives || !g_checkCard)
        return kHostNoLibrary;

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kHostWindowClass;
    const HWND window = ::RegisterClassW(&windowClass)
                            ? ::CreateWindowExW(0, kHostWindowClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100,
                                                nullptr, nullptr, windowClass.hInstance, nullptr)
                            : nullptr;
    if (!window)
        return kHostNoWindow;
    RefreshDrives(window);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&message);
    return static_cast<int>(message.wParam);
}
