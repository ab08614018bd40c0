#pragma once

#include <cstdint>

#include "card_geometry_classes.h"

// The geometry a card reports for its whole capacity (user plus protected
// sectors), by size class.
CardGeometry GeometryForCapacity(std::uint32_t userSectors, std::uint32_t protectedSectors);

// The geometry written into FAT32 layouts, whatever the card reports: 63
// sectors per track, 128 heads below 1,024 such cylinders, else 255.
CardGeometry Fat32Geometry(std::uint32_t totalSectors);
