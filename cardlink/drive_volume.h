#pragma once

#include <cstdint>
#include <cstddef>

// Drive numbers: 1 for A: to 26 for Z:.
constexpr std::uint32_t kLastDrive = 26;
// Volume names are looked up from C: on; A: and B: are never SD card drives here.
constexpr std::uint32_t kFirstVolumeDrive = 3;

constexpr bool IsDriveNumber(std::uint32_t drive) {
    return drive >= 1 && drive <= kLastDrive;
}
constexpr bool IsVolumeDrive(std::uint32_t drive) {
    return drive >= kFirstVolumeDrive && drive <= kLastDrive;
}

// Room for a volume GUID path and its terminating zero.
constexpr std::size_t kVolumeNameBytes = 256;

// A drive letter and the volume behind it.
struct DriveVolume {
    std::uint32_t driveNumber = 0;
    // The volume GUID path without its trailing backslash, zero-terminated.
    char volumeName[kVolumeNameBytes] = {};
};
