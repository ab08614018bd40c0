// Keeps the desktop of a Wine prefix up between tests.
//
// The runner starts it with its standard handles detached. Without it every GUI
// test would start the desktop process itself and hand it its own output pipe,
// and CTest would wait for the desktop to close. It creates KEEPALIVE.exe.ready
// once it holds the desktop, and exits after a minute in which no program but
// Wine's own ran, so that the wineserver can end.
#include <windows.h>
#include <tlhelp32.h>

#include <cwchar>
#include <string>

#include "unique_handle.h"

namespace {

const DWORD kPollMs = 1000;
const DWORD kIdleLimitMs = 60000;

// Wine's own programs; any other process is a program at work.
const wchar_t* const kWinePrograms[] = {
    L"conhost.exe", L"explorer.exe",   L"plugplay.exe",        L"rpcss.exe", L"services.exe",
    L"svchost.exe", L"wineboot.exe",   L"winedevice.exe",      L"winemenubuilder.exe",
};

bool IsWineProgram(const wchar_t* name) {
    for (const wchar_t* program : kWinePrograms) {
        if (_wcsicmp(name, program) == 0) return true;
    }
    return false;
}

bool OtherProgramsRun() {
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.IsValid()) return true;  // cannot tell: stay
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
         more = Process32NextW(snapshot.Get(), &entry)) {
        if (entry.th32ProcessID != self && !IsWineProgram(entry.szExeFile)) return true;
    }
    return false;
}

bool SignalReady() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return false;
    const std::wstring ready = std::wstring(path, length) + L".ready";
    UniqueHandle file(CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid();
}

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Any window ties this process to the desktop; a message-only one shows nothing.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
    if (!window) return 1;
    if (!SignalReady()) return 1;

    DWORD idleSince = GetTickCount();
    for (;;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMs, QS_ALLINPUT);
        PumpMessages();
        const DWORD now = GetTickCount();
        if (OtherProgramsRun()) {
            idleSince = now;
        } else if (now - idleSince >= kIdleLimitMs) {
            break;
        }
    }
    DestroyWindow(window);
    return 0;
}
