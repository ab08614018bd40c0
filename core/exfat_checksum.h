#pragma once

#include <cstddef>
#include <cstdint>

// The rotating sum that exFAT checks its boot region and up-case table with:
// for each byte, the sum turned right by one bit, plus the byte. Pass the sum
// so far to continue over a further run of bytes.
std::uint32_t ExFatChecksum(const std::uint8_t* bytes, std::size_t count, std::uint32_t sum = 0);

// The sum over a boot region's first eleven sectors, leaving out the boot
// sector's volume flags and percent in use, which change while the volume is
// in use.
std::uint32_t BootRegionChecksum(const std::uint8_t* region, std::size_t bytesPerSector);
