#pragma once

#include <windows.h>

#include <cstdint>

// The vwin32 device of Windows 98 and Me runs MS-DOS IOCTL calls for us.
constexpr DWORD kVwin32DosIoctl = 1;

// Registers in and out of one DOS call, as vwin32 lays them out.
struct DiocRegisters {
    DWORD ebx;
    DWORD edx;
    DWORD ecx;
    DWORD eax;
    DWORD edi;
    DWORD esi;
    DWORD flags; // bit 0: carry, set on failure
};
static_assert(sizeof(DiocRegisters) == 28, "vwin32 register record");

#pragma pack(push, 1)
// Answer of "get drive map info" (generic block-device IOCTL 0x6F).
struct DriveMapInfo {
    std::uint8_t allocationLength;
    std::uint8_t infoLength;
    std::uint8_t flags;
    std::uint8_t biosUnit;
    std::uint32_t associatedDriveMap;
    std::uint64_t partitionStart;
};
#pragma pack(pop)
static_assert(sizeof(DriveMapInfo) == 16, "drive map record");

// Generic block-device IOCTL (interrupt 21h, function 440Dh) minor codes, with
// the device category 08h in the high byte.
enum : DWORD {
    kDosGenericIoctl = 0x440D,
    kGetDriveMapInfo = 0x086F,
    kLockPhysicalVolume = 0x084B,
    kUnlockPhysicalVolume = 0x086B,
};

// Physical-volume lock permissions.
enum : DWORD {
    kLockPlain = 0,
    kLockFormat = 4,
};
