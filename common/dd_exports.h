#pragma once

// The twelve DD functions a device manager library exports, as the formatter
// resolves them by name (dd_functions.h has their types): plain C, cdecl,
// 32-bit arguments (of narrower ones only the low bits are read), a result
// code of dd_results.h. Included by each library that exports them, which the
// compiler then holds to these types.

#include <cstdint>
#include <type_traits>

#include "dd_functions.h"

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

static_assert(std::is_same_v<decltype(&DDSysInit), DDSysInitFn> && std::is_same_v<decltype(&DDSysFini), DDSysFiniFn> &&
                  std::is_same_v<decltype(&DDInit), DDInitFn> && std::is_same_v<decltype(&DDFini), DDFiniFn> &&
                  std::is_same_v<decltype(&DDIdentify), DDIdentifyFn> &&
                  std::is_same_v<decltype(&DDReadPT), DDTransferFn> &&
                  std::is_same_v<decltype(&DDWritePT), DDTransferFn> &&
                  std::is_same_v<decltype(&DDChkSDCard), DDChkSDCardFn> &&
                  std::is_same_v<decltype(&DDEnumSDDrive), DDEnumSDDriveFn> &&
                  std::is_same_v<decltype(&DDLockDrive), DDHandleFn> &&
                  std::is_same_v<decltype(&DDUnlockDrive), DDHandleFn> &&
                  std::is_same_v<decltype(&DDSecureIdentify), DDSecureIdentifyFn>,
              "the exports are what the formatter resolves");
