#pragma once

#include <cstdint>

// The heads and sectors per track that DDIdentify reports for a card.
struct TrackGeometry {
    std::uint32_t heads;
    std::uint32_t sectorsPerTrack;
};

// By the card's whole capacity in 512-byte sectors, user and protected area together.
TrackGeometry ReportedGeometry(std::uint64_t capacitySectors);
