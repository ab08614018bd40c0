#pragma once

#include <windows.h>

// Publishes the running instance's window in the instance mapping, where a
// second start finds it. The mapping stays open for the process's life. A
// failing call throws ErrorObject with origin 32.
void PublishInstanceWindow(HWND window);
