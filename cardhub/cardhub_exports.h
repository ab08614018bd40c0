#pragma once

// The device manager's DD functions, exactly those the formatter calls:
// plain C functions exported by name, 32-bit arguments (of narrower ones only
// the low bits are read), a result code of dd_results.h.

#include <cstdint>

extern "C" {

// The library's frame: initialisation and DD handles.
std::int32_t __cdecl DDSysInit();
std::int32_t __cdecl DDSysFini();
std::int32_t __cdecl DDInit(std::uint32_t* handle, std::uint32_t drive);
std::int32_t __cdecl DDFini(std::uint32_t handle);

// The SD card drives, and the card behind a drive or a handle.
std::int32_t __cdecl DDEnumSDDrive(std::uint32_t* mask, std::uint32_t reserved);
std::int32_t __cdecl DDChkSDCard(std::uint32_t drive, std::uint16_t* status);
std::int32_t __cdecl DDIdentify(std::uint32_t* totalSectors, std::uint32_t* eraseSectorSize,
                                std::uint16_t* cylinders, std::uint16_t* heads, std::uint16_t* bytesPerSector,
                                std::uint16_t* sectorsPerTrack, std::uint8_t* readBlLen, std::uint16_t* cSize,
                                std::uint8_t* cSizeMult, std::uint8_t* tenth, std::uint8_t* eleventh,
                                std::uint32_t handle);
std::int32_t __cdecl DDSecureIdentify(std::uint32_t* protectedSectors, std::uint32_t handle);
std::int32_t __cdecl DDLockDrive(std::uint32_t handle);
std::int32_t __cdecl DDUnlockDrive(std::uint32_t handle);

// Sectors of the whole physical drive, counted from its first.
std::int32_t __cdecl DDReadPT(void* buffer, std::uint32_t count, std::uint32_t firstSector, std::uint32_t handle);
std::int32_t __cdecl DDWritePT(void* buffer, std::uint32_t count, std::uint32_t firstSector, std::uint32_t handle);
}
