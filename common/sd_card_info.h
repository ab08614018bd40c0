#pragma once

#include <cstdint>

// What the device manager tells about one card. The order follows the outputs
// of DDIdentify; the format core reads only the total sectors, the geometry,
// the sector size and the protected area.
struct SDCardInfo {
    std::uint32_t totalSectors = 0;     // user area, in sectors of bytesPerSector
    std::uint32_t eraseSectorSize = 0;
    std::uint16_t cylinders = 0;
    std::uint16_t heads = 0;
    std::uint16_t bytesPerSector = 0;
    std::uint16_t sectorsPerTrack = 0;
    std::uint8_t readBlockLength = 0;
    std::uint16_t deviceSize = 0;
    std::uint8_t deviceSizeMultiplier = 0;
    std::uint8_t reserved1[8] = {};
    std::uint8_t reserved2[43] = {};
    std::uint32_t protectedSectors = 0; // counts only for the capacity table
};
