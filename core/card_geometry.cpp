#include "card_geometry.h"

namespace {

constexpr std::uint32_t kFat32SmallDiskSectors = 128 * 63 * 1024;

} // namespace

CardGeometry GeometryForCapacity(std::uint32_t userSectors, std::uint32_t protectedSectors) {
    // The sum is kept to 32 bits, as the card reports it; a sum that wraps to
    // zero counts as the largest class.
    const std::uint32_t sectors = userSectors + protectedSectors;
    return GeometryForBytes(std::uint64_t(sectors) * 512);
}

CardGeometry Fat32Geometry(std::uint32_t totalSectors) {
    return {static_cast<std::uint16_t>(totalSectors < kFat32SmallDiskSectors ? 128 : 255), 63};
}
