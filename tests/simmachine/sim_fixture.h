#pragma once

#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sim_client.h"
#include "text.h"
#include "unique_handle.h"

// A simulated machine installed into this test program, and the formatter's
// ways of reaching its devices.
class SimTest : public ::testing::Test {
protected:
    // Opens a device as the NT drive does.
    static UniqueHandle Open(const wchar_t* path) {
        return UniqueHandle(::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_NO_BUFFERING, nullptr));
    }

    // NO_ERROR, or the error of a failed request.
    static DWORD Control(HANDLE device, DWORD code, void* out = nullptr, DWORD outSize = 0) {
        DWORD returned = 0;
        return ::DeviceIoControl(device, code, nullptr, 0, out, outSize, &returned, nullptr) ? NO_ERROR
                                                                                             : ::GetLastError();
    }

    // The disk size IOCTL_DISK_GET_DRIVE_GEOMETRY_EX reports; 0 when it fails.
    static std::uint64_t DiskSize(HANDLE device) {
        std::uint8_t answer[40];
        if (Control(device, IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, answer, sizeof answer) != NO_ERROR)
            return 0;
        DISK_GEOMETRY_EX geometry;
        std::memcpy(&geometry, answer, sizeof geometry);
        return static_cast<std::uint64_t>(geometry.DiskSize.QuadPart);
    }

    static DWORD Seek(HANDLE device, std::uint64_t offset) {
        LONG high = static_cast<LONG>(offset >> 32);
        ::SetLastError(NO_ERROR);
        const DWORD low = ::SetFilePointer(device, static_cast<LONG>(offset), &high, FILE_BEGIN);
        return low == INVALID_SET_FILE_POINTER ? ::GetLastError() : NO_ERROR;
    }

    // Transfers at a byte offset: NO_ERROR or the error of the failed step.
    static DWORD WriteAt(HANDLE device, std::uint64_t offset, const std::vector<std::uint8_t>& data) {
        if (const DWORD error = Seek(device, offset))
            return error;
        DWORD done = 0;
        return ::WriteFile(device, data.data(), static_cast<DWORD>(data.size()), &done, nullptr) ? NO_ERROR
                                                                                               : ::GetLastError();
    }
    static DWORD ReadAt(HANDLE device, std::uint64_t offset, std::vector<std::uint8_t>& data) {
        if (const DWORD error = Seek(device, offset))
            return error;
        DWORD done = 0;
        return ::ReadFile(device, data.data(), static_cast<DWORD>(data.size()), &done, nullptr) ? NO_ERROR
                                                                                              : ::GetLastError();
    }

    static std::vector<std::uint8_t> Pattern(std::size_t bytes, std::uint8_t seed) {
        std::vector<std::uint8_t> data(bytes);
        for (std::size_t i = 0; i < bytes; ++i)
            data[i] = static_cast<std::uint8_t>(seed + i * 13);
        return data;
    }

    // A function the stand-in exports; null when it has none of that name.
    template <typename Fn>
    Fn HubFunction(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(m_sim.Library(), name)));
    }

    SimMachine m_sim;
};
