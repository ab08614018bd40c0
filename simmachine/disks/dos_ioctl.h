#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// The MS-DOS calls that Windows 98 and Me run through their vwin32 device,
// as the machine answers them, from their byte layouts.

// DeviceIoControl's code for one DOS IOCTL call (interrupt 21h, function 4400h and on).
constexpr DWORD kDiocDosIoctl = 1;

// The registers of one call, in and out: seven DWORDs in this order.
struct DosRegisters {
    DWORD ebx;
    DWORD edx;
    DWORD ecx;
    DWORD eax;
    DWORD edi;
    DWORD esi;
    DWORD flags;
};
static_assert(sizeof(DosRegisters) == 28 && offsetof(DosRegisters, eax) == 12 && offsetof(DosRegisters, flags) == 24,
              "vwin32's register block");

// The carry flag, set in `flags` when the call failed; AX then holds the DOS error.
constexpr DWORD kCarryFlag = 0x0001;

// AX of a generic block-device IOCTL; CX holds the device category (08h) and the minor code.
constexpr DWORD kGenericBlockIoctl = 0x440D;
constexpr DWORD kMinorGetDriveMap = 0x086F;    // DX: the DriveMapAnswer to fill
constexpr DWORD kMinorLockPhysical = 0x084B;   // BL: the BIOS unit, BH: the lock level, DX: permissions
constexpr DWORD kMinorUnlockPhysical = 0x086B; // BL: the BIOS unit

#pragma pack(push, 1)
// What "get drive map info" fills in: 16 bytes, the caller setting the first.
struct DriveMapAnswer {
    std::uint8_t allocationLength;
    std::uint8_t infoLength;
    std::uint8_t flags;
    std::uint8_t biosUnit; // the interrupt 13h unit
    std::uint32_t associatedDrives;
    std::uint64_t partitionStart;
};
#pragma pack(pop)
static_assert(sizeof(DriveMapAnswer) == 16 && offsetof(DriveMapAnswer, biosUnit) == 3 &&
                  offsetof(DriveMapAnswer, partitionStart) == 8,
              "the drive map record");
