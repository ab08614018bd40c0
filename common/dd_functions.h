#pragma once

#include <cstdint>

#include "dd_results.h"

// The device manager library's functions: plain C, 32-bit arguments, a
// 32-bit result that is 0 on success.
extern "C" {
typedef std::int32_t(__cdecl* DDSysInitFn)();
typedef std::int32_t(__cdecl* DDSysFiniFn)();
typedef std::int32_t(__cdecl* DDInitFn)(std::uint32_t* handle, std::uint32_t drive);
typedef std::int32_t(__cdecl* DDFiniFn)(std::uint32_t handle);
typedef std::int32_t(__cdecl* DDIdentifyFn)(std::uint32_t* totalSectors, std::uint32_t* second,
                                            std::uint16_t* cylinders, std::uint16_t* heads,
                                            std::uint16_t* bytesPerSector,
                                            std::uint16_t* sectorsPerTrack, std::uint8_t* seventh,
                                            std::uint16_t* eighth, std::uint8_t* ninth,
                                            std::uint8_t* tenth, std::uint8_t* eleventh,
                                            std::uint32_t handle);
typedef std::int32_t(__cdecl* DDTransferFn)(void* buffer, std::uint32_t count,
                                            std::uint32_t firstSector, std::uint32_t handle);
typedef std::int32_t(__cdecl* DDChkSDCardFn)(std::uint32_t drive, std::uint16_t* status);
typedef std::int32_t(__cdecl* DDEnumSDDriveFn)(std::uint32_t* mask, std::uint32_t reserved);
typedef std::int32_t(__cdecl* DDHandleFn)(std::uint32_t handle);
typedef std::int32_t(__cdecl* DDSecureIdentifyFn)(std::uint32_t* protectedSectors,
                                                  std::uint32_t handle);
}

// DDLockDrive's answer when another program holds the drive.
constexpr std::int32_t kDDLockRefused = DD_ERR_LOCK_REFUSED;

// Card status bits of DDChkSDCard.
enum : std::uint16_t {
    kCardPresent = DD_CARD_PRESENT,
    kCardWriteProtected = DD_CARD_WRITE_PROTECTED,
    kCardHighCapacity = DD_CARD_HIGH_CAPACITY,
};
