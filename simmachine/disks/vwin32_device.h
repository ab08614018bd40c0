#pragma once

#include <windows.h>

#include "machine.h"

// Answers a DeviceIoControl sent to the vwin32 device and logs it. The result
// is the call's Win32 error; a refused DOS call still succeeds, with carry set
// in the registers it hands back.
DWORD Vwin32Control(Machine& machine, const DeviceHandle& device, DWORD code, const void* in, DWORD inSize,
                    void* out, DWORD outSize, DWORD& returned);
