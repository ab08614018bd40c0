#include <cstdint>
#include <cstring>

#include "build_sd_format.h"
#include "le_bytes.h"

namespace {

constexpr std::uint64_t kClusterSectors = 64;
constexpr std::uint64_t kBoundaryUnit = 8192;   // 4 MiB
constexpr std::uint64_t kPartitionStart = 8192;
constexpr std::uint64_t kMinReservedSectors = 10;
constexpr std::uint32_t kLbaPartitionSectors = 16450560; // 1024 x 255 x 63

constexpr std::uint32_t kFsInfoSector = 1;
constexpr std::uint32_t kBackupBootSector = 6;
constexpr std::uint32_t kBootRegionSectors = 3; // boot sector, FSInfo, spare signature sector

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

} // namespace

void BuildSDFormatFAT32::CalcParameters() {
    // 64-bit throughout, so that every 32-bit sector count gets a layout.
    const std::uint64_t ts = m_card.totalSectors;
    const std::uint64_t ss = m_card.bytesPerSector;
    const std::uint64_t bitsPerSector = ss * 8;
    const std::uint64_t behindStart = ts > kPartitionStart ? ts - kPartitionStart : 0;

    std::uint64_t sf = CeilDiv(behindStart * 32 / kClusterSectors, bitsPerSector);
    std::uint64_t rsc = 0, ssa = 0, max = 0;
    const auto clustersFor = [&] {
        const std::uint64_t used = ssa + kPartitionStart;
        max = ts > used ? (ts - used) / kClusterSectors + 1 : 1;
        return CeilDiv((max + 1) * 32, bitsPerSector);
    };
    for (;;) {
        // The smallest whole number of boundary units that leaves more than
        // nine reserved sectors beside both FATs.
        const std::uint64_t units = (2 * sf + kMinReservedSectors - 1) / kBoundaryUnit + 1;
        rsc = kBoundaryUnit * units - 2 * sf;
        ssa = rsc + 2 * sf;
        std::uint64_t neededSf = clustersFor();
        while (neededSf > sf) {
            ssa += kBoundaryUnit;
            rsc += kBoundaryUnit;
            neededSf = clustersFor();
        }
        if (neededSf == sf)
            break;
        sf = neededSf - 1;
    }

    m_layout.sectorsPerCluster = static_cast<std::uint32_t>(kClusterSectors);
    m_layout.rootEntries = 0;
    m_layout.bytesPerSector = static_cast<std::uint32_t>(ss);
    m_layout.reservedSectors = static_cast<std::uint32_t>(rsc);
    m_layout.fatBits = 32;
    m_layout.totalSectors = static_cast<std::uint32_t>(ts);
    m_layout.boundaryUnit = static_cast<std::uint32_t>(kBoundaryUnit);
    m_layout.sectorsPerFat = static_cast<std::uint32_t>(sf);
    m_layout.systemArea = static_cast<std::uint32_t>(ssa);
    m_layout.partitionStart = static_cast<std::uint32_t>(kPartitionStart);
    m_layout.maxCluster = static_cast<std::uint32_t>(max);
    m_layout.extraImageSectors = static_cast<std::uint32_t>(kClusterSectors);
    m_layout.partitionSize = static_cast<std::uint32_t>(behindStart);
    m_layout.partitionType = m_layout.partitionSize < kLbaPartitionSectors ? 0x0B : 0x0C;
    CalcChsAddresses();
}

void BuildSDFormatFAT32::WriteBootRecord() {
    const std::size_t ss = m_layout.bytesPerSector;
    std::uint8_t* boot = Cursor();
    RenderBootSector(boot, 0, 0x40, "FAT32\0\0\0");
    PutLE32(boot + 0x24, m_layout.sectorsPerFat);
    PutLE32(boot + 0x2C, 2); // root directory cluster
    PutLE16(boot + 0x30, kFsInfoSector);
    PutLE16(boot + 0x32, kBackupBootSector);

    std::uint8_t* fsInfo = boot + kFsInfoSector * ss;
    PutText(fsInfo + 0x000, "RRaA", 4);
    PutText(fsInfo + 0x1E4, "rrAa", 4);
    PutLE32(fsInfo + 0x1E8, 0xFFFFFFFF); // free count unknown
    PutLE32(fsInfo + 0x1EC, 0xFFFFFFFF); // no next-free hint
    fsInfo[0x1FE] = 0x55;
    fsInfo[0x1FF] = 0xAA;

    std::uint8_t* spare = boot + 2 * ss;
    spare[0x1FE] = 0x55;
    spare[0x1FF] = 0xAA;

    std::memcpy(boot + kBackupBootSector * ss, boot, kBootRegionSectors * ss);
    Advance(static_cast<std::size_t>(m_layout.reservedSectors) * ss);
}

void BuildSDFormatFAT32::WriteFAT() {
    std::uint8_t* p = Cursor();
    PutLE32(p + 0, 0x0FFFFFF8);
    PutLE32(p + 4, 0x0FFFFFFF);
    PutLE32(p + 8, 0x0FFFFFFF); // the root directory's one cluster ends its chain
    Advance(static_cast<std::size_t>(m_layout.sectorsPerFat) * m_layout.bytesPerSector);
}

// The root directory is cluster 2, carried zeroed as the extra image sectors.
void BuildSDFormatFAT32::WriteRootDirectory() {}
