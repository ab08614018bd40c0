#pragma once

#include <windows.h>
#include <dbt.h>

#include <vector>

// One top-level window's answer to a broadcast.
struct WindowAnswer {
    HWND window = nullptr;
    bool answered = false; // within the time given
    LRESULT result = 0;
};

// Sends WM_DEVICECHANGE to each top-level window of this process, one after
// another, as the system does when a device comes or goes; the header stays
// the caller's until it returns. Waits at most `limitMs` for each window.
// NO_ERROR, or why the windows could not be listed.
DWORD BroadcastDeviceChange(WPARAM event, const DEV_BROADCAST_HDR& header, DWORD limitMs,
                            std::vector<WindowAnswer>& answers);
