#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "build_sd_format.h"
#include "ceil_div.h"
#include "class_row.h"
#include "exfat_checksum.h"
#include "exfat_fields.h"
#include "exfat_upcase_table.h"
#include "system_area_fields.h"

namespace {

// The SDXC classes: the first whose limit (inclusive) holds the card's user
// area gives the cluster size and the boundary unit. The limits are binary,
// as the SD card sizes that bound the classes.
struct ExFatClass {
    std::uint32_t upToSectors;
    std::uint32_t sectorsPerCluster;
    std::uint32_t boundaryUnit;
};

constexpr ExFatClass kExFatClasses[] = {
    {268435456, 256, 32768},    // 128 GiB: 128 KiB clusters, 16 MiB units
    {1073741824, 512, 65536},   // 512 GiB: 256 KiB clusters, 32 MiB units
    {0xFFFFFFFF, 1024, 131072}, // 2 TiB: 512 KiB clusters, 64 MiB units
};

// The heap's first clusters: the allocation bitmap, the up-case table and
// the root directory, one cluster each.
constexpr std::uint32_t kBitmapCluster = ExFat::kFirstCluster;
constexpr std::uint32_t kUpcaseCluster = kBitmapCluster + 1;
constexpr std::uint32_t kRootCluster = kUpcaseCluster + 1;
constexpr std::uint32_t kSystemClusters = 3;

// The FAT takes the second half of the boundary unit in front of the heap;
// the largest card of each class must need no more.
constexpr bool FatFitsItsHalfUnit(const ExFatClass& c) {
    const std::uint64_t clusters = (std::uint64_t(c.upToSectors) - 2 * c.boundaryUnit) / c.sectorsPerCluster;
    return (clusters + ExFat::kFirstCluster) * ExFat::kFatEntryBytes <= std::uint64_t(c.boundaryUnit / 2) * 512;
}

// One bit a cluster: the largest card of each class must have its bitmap in one cluster.
constexpr bool BitmapFitsOneCluster(const ExFatClass& c) {
    const std::uint64_t clusters = (std::uint64_t(c.upToSectors) - 2 * c.boundaryUnit) / c.sectorsPerCluster;
    return CeilDiv(clusters, 8) <= std::uint64_t(c.sectorsPerCluster) * 512;
}

constexpr bool EveryClassFits() {
    for (const ExFatClass& c : kExFatClasses)
        if (!FatFitsItsHalfUnit(c) || !BitmapFitsOneCluster(c))
            return false;
    return true;
}
static_assert(EveryClassFits(), "an SDXC class whose FAT or bitmap outgrows its place");

std::uint8_t Log2(std::uint32_t powerOfTwo) {
    std::uint8_t shift = 0;
    while ((1u << shift) < powerOfTwo)
        ++shift;
    return shift;
}

void PutExtendedBootSignature(std::uint8_t* sector, std::size_t bytesPerSector) {
    PutLE32(sector + bytesPerSector - 4, ExFat::kExtendedBootSignatureValue);
}

} // namespace

void BuildSDFormatExFAT::CalcParameters() {
    const ExFatClass& c = ClassRowFor(kExFatClasses, &ExFatClass::upToSectors, m_card.totalSectors);
    const std::uint32_t ts = m_card.totalSectors;
    const std::uint32_t bu = c.boundaryUnit;
    m_layout.fileSystem = FileSystem::kExFat;
    m_layout.sectorsPerCluster = c.sectorsPerCluster;
    m_layout.boundaryUnit = bu;
    m_layout.rootEntries = 0;
    m_layout.bytesPerSector = m_card.bytesPerSector;
    m_layout.fatBits = 32;
    m_layout.numberOfFats = 1;
    m_layout.totalSectors = ts;
    // One unit in front of the partition; in it, the boot regions and the FAT
    // share a unit, half each, so that the heap starts on the next boundary.
    m_layout.partitionStart = bu;
    m_layout.reservedSectors = bu / 2;
    m_layout.sectorsPerFat = bu / 2;
    m_layout.systemArea = bu;
    const std::uint32_t clusters = ts > 2 * bu ? (ts - 2 * bu) / c.sectorsPerCluster : 0;
    m_layout.maxCluster = clusters + 1;
    m_layout.volumeLength = bu + clusters * c.sectorsPerCluster;
    m_layout.extraImageSectors = kSystemClusters * c.sectorsPerCluster;
    m_layout.partitionSize = ts > bu ? ts - bu : 0;
    m_layout.partitionType = Mbr::kPartitionExFat;
    CalcChsAddresses();
}

void BuildSDFormatExFAT::WritePartitionTable() {
    RenderPartitionTable();
}

void BuildSDFormatExFAT::WriteBootRecord() {
    using namespace ExFat::Boot;
    const std::size_t ss = m_layout.bytesPerSector;
    const std::uint32_t clusters = m_layout.ClusterCount();
    std::vector<std::uint8_t> region = ZeroSectors(ExFat::kBootRegionSectors);
    std::uint8_t* boot = region.data();
    PutField(boot, kJumpBoot, kJumpBootValue);
    PutField(boot, kFileSystemName, kFileSystemNameValue);
    PutField(boot, kPartitionOffset, m_layout.partitionStart);
    PutField(boot, kVolumeLength, m_layout.volumeLength);
    PutField(boot, kFatOffset, m_layout.reservedSectors);
    PutField(boot, kFatLength, m_layout.sectorsPerFat);
    PutField(boot, kClusterHeapOffset, m_layout.systemArea);
    PutField(boot, kClusterCount, clusters);
    PutField(boot, kFirstClusterOfRootDirectory, kRootCluster);
    PutField(boot, kVolumeSerialNumber, DrawSerial());
    PutField(boot, kFileSystemRevision, kRevision);
    PutField(boot, kBytesPerSectorShift, Log2(m_layout.bytesPerSector));
    PutField(boot, kSectorsPerClusterShift, Log2(m_layout.sectorsPerCluster));
    PutField(boot, kNumberOfFats, m_layout.numberOfFats);
    PutField(boot, kDriveSelect, kFirstFixedDisk);
    PutField(boot, kPercentInUse, clusters ? kSystemClusters * 100 / clusters : 0);
    std::memset(boot + kBootCode, kBootCodeFill, kBootCodeBytes);
    PutField(boot, kBootSignature, kBootSignatureValue);

    for (std::uint32_t s = 1; s <= ExFat::kExtendedBootSectors; ++s)
        PutExtendedBootSignature(boot + s * ss, ss);

    const std::uint32_t checksum = BootRegionChecksum(boot, ss);
    std::uint8_t* checksumSector = boot + ExFat::kChecksumSector * ss;
    for (std::size_t at = 0; at < ss; at += 4)
        PutLE32(checksumSector + at, checksum);

    Place(0, region);
    Place(ExFat::kBackupBootRegion, std::move(region)); // the backup boot region: the same bytes
    Advance(m_layout.reservedSectors);
}

// Entries 0 and 1, and the end of each system cluster's one-cluster chain;
// every further cluster is free.
void BuildSDFormatExFAT::WriteFAT() {
    std::vector<std::uint8_t> head = ZeroSectors(1);
    PutLE32(head.data(), ExFat::kMediaEntry);
    for (std::uint32_t entry = 1; entry < ExFat::kFirstCluster + kSystemClusters; ++entry)
        PutLE32(head.data() + entry * ExFat::kFatEntryBytes, ExFat::kEndOfChain);
    Place(0, std::move(head));
    Advance(m_layout.sectorsPerFat);
}

void BuildSDFormatExFAT::WriteRootDirectory() {
    using namespace ExFat::Entry;
    const std::uint32_t sc = m_layout.sectorsPerCluster;
    const auto clusterSector = [sc](std::uint32_t cluster) { return (cluster - ExFat::kFirstCluster) * sc; };

    // The system clusters are the first in use.
    std::vector<std::uint8_t> bitmap = ZeroSectors(1);
    bitmap[0] = (1u << kSystemClusters) - 1;
    Place(clusterSector(kBitmapCluster), std::move(bitmap));

    std::vector<std::uint8_t> upcase = CompressedUpcaseTable();
    const std::size_t upcaseBytes = upcase.size();

    // No volume label, then the bitmap's and the up-case table's entries.
    std::vector<std::uint8_t> root = ZeroSectors(1);
    std::uint8_t* label = root.data();
    PutField(label, kEntryType, kNoVolumeLabel);
    std::uint8_t* bitmapEntry = label + ExFat::kDirectoryEntryBytes;
    PutField(bitmapEntry, kEntryType, kAllocationBitmap);
    PutField(bitmapEntry, kFirstCluster, kBitmapCluster);
    PutField(bitmapEntry, kDataLength, CeilDiv(m_layout.ClusterCount(), 8));
    std::uint8_t* upcaseEntry = bitmapEntry + ExFat::kDirectoryEntryBytes;
    PutField(upcaseEntry, kEntryType, kUpcaseTable);
    PutField(upcaseEntry, kTableChecksum, ExFatChecksum(upcase.data(), upcaseBytes));
    PutField(upcaseEntry, kFirstCluster, kUpcaseCluster);
    PutField(upcaseEntry, kDataLength, upcaseBytes);

    // The table, zero-padded to whole sectors.
    upcase.resize(CeilDiv(upcaseBytes, m_layout.bytesPerSector) * m_layout.bytesPerSector);
    Place(clusterSector(kUpcaseCluster), std::move(upcase));
    Place(clusterSector(kRootCluster), std::move(root));
    Advance(m_layout.extraImageSectors);
}
