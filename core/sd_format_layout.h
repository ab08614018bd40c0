#pragma once

#include <cstdint>

// CHS address of one sector as the partition table stores it.
struct ChsAddress {
    std::uint32_t head = 0;
    std::uint32_t sector = 0;   // 1-based
    std::uint32_t cylinder = 0; // bits above 9 are dropped when stored
};

// The computed layout of one SD card's volume. All counts are sectors.
struct SDFormatLayout {
    std::uint32_t sectorsPerCluster = 0;  // SC
    std::uint32_t rootEntries = 0;        // RDE
    std::uint32_t bytesPerSector = 0;     // SS
    std::uint32_t reservedSectors = 0;    // RSC
    std::uint32_t fatBits = 0;            // 12, 16 or 32
    std::uint32_t totalSectors = 0;       // TS
    std::uint32_t boundaryUnit = 0;       // BU
    ChsAddress start;                     // partition's first sector
    ChsAddress end;                       // partition's last sector
    std::uint32_t partitionSize = 0;
    std::uint32_t sectorsPerFat = 0;      // SF
    std::uint32_t systemArea = 0;         // SSA
    std::uint32_t partitionStart = 0;     // NOM
    std::uint32_t maxCluster = 0;         // MAX = data clusters + 1
    std::uint32_t extraImageSectors = 0;  // rendered after the system area
    std::uint8_t partitionType = 0;       // type byte of the partition entry

    std::uint32_t ClusterCount() const { return maxCluster > 0 ? maxCluster - 1 : 0; }
    std::uint32_t DataStart() const { return partitionStart + systemArea; }
    std::uint32_t ImageSectors() const { return partitionStart + systemArea + extraImageSectors; }
};
