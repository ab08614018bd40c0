#pragma once

#include <cstddef>
#include <cstdint>

#include "card_geometry.h"
#include "sd_card_info.h"
#include "sector.h"

constexpr std::uint32_t kBenchSerial = 0x1234ABCD;

// A card as the device manager reports it, with the geometry of its size class.
inline SDCardInfo MakeBenchCard(std::uint32_t totalSectors, std::uint32_t protectedSectors = 0) {
    const CardGeometry geometry = GeometryForCapacity(totalSectors, protectedSectors);
    SDCardInfo card;
    card.totalSectors = totalSectors;
    card.protectedSectors = protectedSectors;
    card.heads = geometry.heads;
    card.sectorsPerTrack = geometry.sectorsPerTrack;
    card.bytesPerSector = static_cast<std::uint16_t>(kSectorBytes);
    return card;
}
