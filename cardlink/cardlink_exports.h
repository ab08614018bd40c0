#pragma once

// The DD functions of the card command library: those of a device manager
// (dd_exports.h), all but the drive enumeration DDEnumSDDrive, which it does
// not export, and these further ones, with the same conventions.

#include <cstdint>

#include "dd_exports.h"

extern "C" {

// Which SD card drive belongs to a caller's key.
std::int32_t __cdecl DDSysDrive(std::uint32_t key, std::uint16_t* drive);

// The security commands, passed to the card unchanged.
std::int32_t __cdecl DDSecureRead(void* buffer, std::uint32_t count, std::uint32_t reserved,
                                  std::uint32_t handle);
std::int32_t __cdecl DDSecureWrite(void* buffer, std::uint32_t count, std::uint32_t reserved,
                                   std::uint32_t handle);
std::int32_t __cdecl DDReadMKB(void* buffer, std::uint32_t count, std::uint32_t argumentByte,
                               std::uint32_t argumentWord, std::uint32_t handle);
std::int32_t __cdecl DDGetMID(void* buffer, std::uint32_t reserved, std::uint32_t handle);
std::int32_t __cdecl DDSetChallenge(void* buffer, std::uint32_t handle);
std::int32_t __cdecl DDGetChallenge(void* buffer, std::uint32_t handle);
std::int32_t __cdecl DDSetResponse(void* buffer, std::uint32_t handle);
std::int32_t __cdecl DDGetResponse(void* buffer, std::uint32_t handle);
std::int32_t __cdecl DDChangeSA(std::uint32_t reserved, std::uint32_t handle);
}
