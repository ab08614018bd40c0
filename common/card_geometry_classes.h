#pragma once

#include <algorithm>
#include <cstdint>

#include "ceil_div.h"
#include "sector.h"

struct CardGeometry {
    std::uint16_t heads;
    std::uint16_t sectorsPerTrack;
};

// The heads and sectors per track a card reports, by the class of its whole
// capacity in bytes (user plus protected area); a class includes its bound.
struct GeometryClass {
    std::uint64_t upToBytes;
    CardGeometry geometry;
};

inline constexpr GeometryClass kGeometryClasses[] = {
    {0x200000, {2, 16}},     // 2 MiB
    {0x1000000, {2, 32}},    // 16 MiB
    {0x2000000, {4, 32}},    // 32 MiB
    {0x8000000, {8, 32}},    // 128 MiB
    {0x10000000, {16, 32}},  // 256 MiB
    {0x1F800000, {16, 63}},  // 504 MiB
    {0x3F000000, {32, 63}},  // 1008 MiB
    {0x7E000000, {64, 63}},  // 2016 MiB
    {0xFC000000, {128, 63}}, // 4032 MiB
};

inline constexpr CardGeometry kLargestGeometry = {255, 63};

// A capacity of no bytes at all counts as the largest class.
constexpr CardGeometry GeometryForBytes(std::uint64_t bytes) {
    if (bytes != 0)
        for (const GeometryClass& c : kGeometryClasses)
            if (bytes <= c.upToBytes)
                return c.geometry;
    return kLargestGeometry;
}

// The CHS geometry a card reports for its user area: the heads and sectors
// per track of its whole capacity's class, and as many cylinders as the user
// area fills, at most the 16 bits they are reported in.
struct DiskGeometry {
    CardGeometry geometry;
    std::uint16_t cylinders;
};

constexpr std::uint32_t kMaxCylinders = 0xFFFF;

constexpr DiskGeometry DiskGeometryFor(std::uint32_t userSectors, std::uint32_t protectedSectors) {
    // Summed wide, so that the capacity cannot wrap.
    const CardGeometry geometry = GeometryForBytes((std::uint64_t(userSectors) + protectedSectors) * kSectorBytes);
    const std::uint64_t cylinders = CeilDiv(userSectors, std::uint64_t(geometry.heads) * geometry.sectorsPerTrack);
    return {geometry, static_cast<std::uint16_t>(std::min<std::uint64_t>(cylinders, kMaxCylinders))};
}
