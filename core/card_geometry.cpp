#include "card_geometry.h"

namespace {

struct GeometryClass {
    std::uint64_t upToBytes; // inclusive
    CardGeometry geometry;
};

constexpr GeometryClass kGeometryClasses[] = {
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

constexpr CardGeometry kLargestGeometry = {255, 63};
constexpr std::uint32_t kFat32SmallDiskSectors = 128 * 63 * 1024;

} // namespace

CardGeometry GeometryForCapacity(std::uint32_t userSectors, std::uint32_t protectedSectors) {
    // The sum is kept to 32 bits, as the card reports it; a sum that wraps to
    // zero counts as the largest class.
    const std::uint32_t sectors = userSectors + protectedSectors;
    const std::uint64_t bytes = std::uint64_t(sectors) * 512;
    if (bytes != 0)
        for (const GeometryClass& c : kGeometryClasses)
            if (bytes <= c.upToBytes)
                return c.geometry;
    return kLargestGeometry;
}

CardGeometry Fat32Geometry(std::uint32_t totalSectors) {
    return {static_cast<std::uint16_t>(totalSectors < kFat32SmallDiskSectors ? 128 : 255), 63};
}
