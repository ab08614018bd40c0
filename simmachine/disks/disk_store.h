#pragma once

#include <windows.h>

#include <cstdint>

#include "sector.h"

// The sectors of one simulated disk, wherever they are kept. Transfers are in
// range; the results are Win32 error codes (NO_ERROR on success).
class DiskStore {
public:
    virtual ~DiskStore() = default;

    virtual std::uint32_t Sectors() const = 0;
    virtual DWORD Read(std::uint32_t first, std::uint32_t count, std::uint8_t* out) = 0;
    virtual DWORD Write(std::uint32_t first, std::uint32_t count, const std::uint8_t* in) = 0;
    // Writes the whole image into an open, empty file.
    virtual DWORD SaveTo(HANDLE file) = 0;
    // Puts what was written where it outlasts the process.
    virtual DWORD Flush() = 0;
};
