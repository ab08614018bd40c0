#pragma once

#include <windows.h>

#include "unique_handle.h"

// Opens a volume or physical drive for reading and writing, shared with every
// other opener; the handle is invalid when the system refuses.
inline UniqueHandle OpenDevice(const char* path) {
    return UniqueHandle(::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
}
