#include "device_broadcast.h"

namespace {

BOOL CALLBACK CollectOwnWindow(HWND window, LPARAM windows) {
    DWORD process = 0;
    if (::GetWindowThreadProcessId(window, &process) && process == ::GetCurrentProcessId())
        reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
}

} // namespace

DWORD BroadcastDeviceChange(WPARAM event, const DEV_BROADCAST_HDR& header, DWORD limitMs,
                            std::vector<WindowAnswer>& answers) {
    std::vector<HWND> windows;
    if (!::EnumWindows(CollectOwnWindow, reinterpret_cast<LPARAM>(&windows)))
        return ::GetLastError();
    answers.clear();
    for (HWND window : windows) {
        WindowAnswer answer;
        answer.window = window;
        DWORD_PTR result = 0;
        answer.answered = ::SendMessageTimeoutW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&header),
                                                SMTO_NORMAL, limitMs, &result) != 0;
        answer.result = static_cast<LRESULT>(result);
        answers.push_back(answer);
    }
    return NO_ERROR;
}
