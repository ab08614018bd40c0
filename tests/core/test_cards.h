#pragma once

#include <cstdint>

#include "sd_card_info.h"

// A card as the drive reports it, with 512-byte sectors.
inline SDCardInfo MakeCard(std::uint32_t totalSectors, std::uint32_t protectedSectors = 0,
                           std::uint16_t heads = 128, std::uint16_t sectorsPerTrack = 63) {
    SDCardInfo card;
    card.totalSectors = totalSectors;
    card.protectedSectors = protectedSectors;
    card.heads = heads;
    card.sectorsPerTrack = sectorsPerTrack;
    card.bytesPerSector = 512;
    return card;
}
