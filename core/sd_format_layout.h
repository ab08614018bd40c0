#pragma once

#include <cstdint>

// CHS address of one sector as the partition table stores it.
struct ChsAddress {
    std::uint32_t head = 0;
    std::uint32_t sector = 0;   // 1-based
    std::uint32_t cylinder = 0; // bits above 9 are dropped when stored
};

// The FAT family's two kinds of volume.
enum class FileSystem { kFat, kExFat };

// The computed layout of one SD card's volume. All counts are sectors. An
// exFAT volume keeps the same terms: RSC is its FAT offset, SF its FAT
// length, SSA its cluster heap offset, all from the partition's start.
struct SDFormatLayout {
    FileSystem fileSystem = FileSystem::kFat;
    std::uint32_t sectorsPerCluster = 0;  // SC
    std::uint32_t rootEntries = 0;        // RDE; 0 where the root directory is a cluster chain
    std::uint32_t bytesPerSector = 0;     // SS
    std::uint32_t reservedSectors = 0;    // RSC
    std::uint32_t fatBits = 0;            // 12, 16 or 32 (exFAT's entries are 32 bits)
    std::uint32_t numberOfFats = 0;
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
    std::uint32_t volumeLength = 0;       // exFAT: the volume's sectors, to the last whole cluster

    std::uint32_t ClusterCount() const { return maxCluster > 0 ? maxCluster - 1 : 0; }
    std::uint32_t DataStart() const { return partitionStart + systemArea; }
    std::uint32_t ImageSectors() const { return partitionStart + systemArea + extraImageSectors; }
};

// "FAT12", "FAT16", "FAT32" or "exFAT".
inline const char* FileSystemName(const SDFormatLayout& layout) {
    if (layout.fileSystem == FileSystem::kExFat)
        return "exFAT";
    return layout.fatBits == 12 ? "FAT12" : layout.fatBits == 16 ? "FAT16" : "FAT32";
}
