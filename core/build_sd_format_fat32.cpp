#include <algorithm>
#include <cstdint>
#include <vector>

#include "build_sd_format.h"
#include "ceil_div.h"
#include "le_bytes.h"
#include "system_area_fields.h"

namespace {

constexpr std::uint64_t kClusterSectors = 64;      // 32 KiB
constexpr std::uint64_t kSmallClusterSectors = 32; // 16 KiB
constexpr std::uint64_t kBoundaryUnit = 8192;      // 4 MiB
constexpr std::uint64_t kPartitionStart = 8192;
constexpr std::uint64_t kMinReservedSectors = 10;
constexpr std::uint32_t kLbaPartitionSectors = 16450560; // 1024 x 255 x 63

constexpr std::uint32_t kRootCluster = 2;
constexpr std::uint32_t kFsInfoSector = 1;
constexpr std::uint32_t kBackupBootSector = 6;
constexpr std::uint32_t kBootRegionSectors = 3; // boot sector, FSInfo, spare signature sector

// The FAT32 sizes of one layout, before they are stored.
struct Fat32Sizes {
    std::uint64_t sc, rsc, sf, ssa, max;
};

std::uint64_t MaxClusterFor(std::uint64_t ts, std::uint64_t ssa, std::uint64_t sc) {
    const std::uint64_t used = kPartitionStart + ssa;
    return ts > used ? (ts - used) / sc + 1 : 1;
}

std::uint64_t FatSectorsFor(std::uint64_t max, std::uint64_t bitsPerSector) {
    return CeilDiv((max + 1) * 32, bitsPerSector);
}

// 32 KiB clusters, with a FAT size searched for that puts the data area on a
// boundary unit with more than nine reserved sectors beside both FATs.
Fat32Sizes SearchLayout(std::uint64_t ts, std::uint64_t bitsPerSector) {
    Fat32Sizes l = {kClusterSectors, 0, 0, 0, 0};
    const std::uint64_t behindStart = ts > kPartitionStart ? ts - kPartitionStart : 0;
    // At least one FAT sector, so that the search ends on any card.
    l.sf = std::max<std::uint64_t>(CeilDiv(behindStart * 32 / kClusterSectors, bitsPerSector), 1);
    for (;;) {
        const std::uint64_t units = (2 * l.sf + kMinReservedSectors - 1) / kBoundaryUnit + 1;
        l.rsc = kBoundaryUnit * units - 2 * l.sf;
        l.ssa = l.rsc + 2 * l.sf;
        l.max = MaxClusterFor(ts, l.ssa, l.sc);
        std::uint64_t neededSf = FatSectorsFor(l.max, bitsPerSector);
        while (neededSf > l.sf) {
            l.ssa += kBoundaryUnit;
            l.rsc += kBoundaryUnit;
            l.max = MaxClusterFor(ts, l.ssa, l.sc);
            neededSf = FatSectorsFor(l.max, bitsPerSector);
        }
        if (neededSf == l.sf)
            return l;
        l.sf = std::max<std::uint64_t>(neededSf - 1, 1);
    }
}

// 16 KiB clusters in one boundary unit, for cards whose 32 KiB clusters would
// be too few for every driver to read the volume as FAT32. The search above
// does not settle with them (a boundary unit moves the FAT by two sectors),
// so the layout is computed directly.
Fat32Sizes SmallClusterLayout(std::uint64_t ts, std::uint64_t bitsPerSector) {
    Fat32Sizes l = {kSmallClusterSectors, 0, 0, kBoundaryUnit, 0};
    l.max = MaxClusterFor(ts, l.ssa, l.sc);
    l.sf = FatSectorsFor(l.max, bitsPerSector);
    l.rsc = l.ssa - 2 * l.sf;
    return l;
}

} // namespace

void BuildSDFormatFAT32::CalcParameters() {
    // 64-bit throughout, so that every 32-bit sector count gets a layout.
    const std::uint64_t ts = m_card.totalSectors;
    const std::uint64_t ss = m_card.bytesPerSector;
    const std::uint64_t bitsPerSector = ss * 8;

    Fat32Sizes l = SearchLayout(ts, bitsPerSector);
    if (l.max - 1 < kMinFat32Clusters)
        l = SmallClusterLayout(ts, bitsPerSector);

    m_layout.sectorsPerCluster = static_cast<std::uint32_t>(l.sc);
    m_layout.rootEntries = 0;
    m_layout.bytesPerSector = static_cast<std::uint32_t>(ss);
    m_layout.reservedSectors = static_cast<std::uint32_t>(l.rsc);
    m_layout.fatBits = 32;
    m_layout.numberOfFats = 2;
    m_layout.totalSectors = static_cast<std::uint32_t>(ts);
    m_layout.boundaryUnit = static_cast<std::uint32_t>(kBoundaryUnit);
    m_layout.sectorsPerFat = static_cast<std::uint32_t>(l.sf);
    m_layout.systemArea = static_cast<std::uint32_t>(l.ssa);
    m_layout.partitionStart = static_cast<std::uint32_t>(kPartitionStart);
    m_layout.maxCluster = static_cast<std::uint32_t>(l.max);
    // The root directory's one cluster follows the system area in the image.
    m_layout.extraImageSectors = static_cast<std::uint32_t>(l.sc);
    m_layout.partitionSize = static_cast<std::uint32_t>(ts > kPartitionStart ? ts - kPartitionStart : 0);
    m_layout.partitionType =
        m_layout.partitionSize < kLbaPartitionSectors ? Mbr::kPartitionFat32 : Mbr::kPartitionFat32Xint13;
    CalcChsAddresses();
}

void BuildSDFormatFAT32::WriteBootRecord() {
    const std::size_t ss = m_layout.bytesPerSector;
    std::vector<std::uint8_t> region = ZeroSectors(kBootRegionSectors);
    std::uint8_t* boot = region.data();
    RenderBootSector(boot, 0, kFat32ExtendedBpb, "FAT32\0\0\0");
    PutField(boot, Fat32Bpb::kSectorsPerFat32, m_layout.sectorsPerFat);
    PutField(boot, Fat32Bpb::kRootCluster, kRootCluster);
    PutField(boot, Fat32Bpb::kFsInfoSector, kFsInfoSector);
    PutField(boot, Fat32Bpb::kBackupBootSector, kBackupBootSector);

    std::uint8_t* fsInfo = boot + kFsInfoSector * ss;
    PutField(fsInfo, FsInfo::kLeadSignature, FsInfo::kLeadSignatureValue);
    PutField(fsInfo, FsInfo::kStructSignature, FsInfo::kStructSignatureValue);
    PutField(fsInfo, FsInfo::kFreeCount, FsInfo::kUnknown);
    PutField(fsInfo, FsInfo::kNextFree, FsInfo::kUnknown);
    PutField(fsInfo, kBootSignature, kBootSignatureValue);

    PutField(boot + 2 * ss, kBootSignature, kBootSignatureValue); // the spare sector

    Place(0, region);
    Place(kBackupBootSector, std::move(region)); // the backup boot region: the same bytes
    Advance(m_layout.reservedSectors);
}

void BuildSDFormatFAT32::WriteFAT() {
    std::vector<std::uint8_t> head = ZeroSectors(1);
    std::uint8_t* p = head.data();
    PutLE32(p + 0, 0x0FFFFFF8);
    PutLE32(p + 4, 0x0FFFFFFF);
    PutLE32(p + 8, 0x0FFFFFFF); // the root directory's one cluster ends its chain
    Place(0, std::move(head));
    Advance(m_layout.sectorsPerFat);
}

// The root directory is cluster 2, carried zeroed as the extra image sectors.
void BuildSDFormatFAT32::WriteRootDirectory() {}
