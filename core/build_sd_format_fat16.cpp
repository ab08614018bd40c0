#include <cstdint>
#include <vector>

#include "build_sd_format.h"
#include "ceil_div.h"
#include "class_row.h"
#include "system_area_fields.h"

namespace {

// SD capacity rows: the first row whose limit (inclusive) holds the card's
// user area plus protected area gives cluster size and boundary unit.
struct CapacityRow {
    std::uint64_t upToSectors;
    std::uint32_t sectorsPerCluster;
    std::uint32_t boundaryUnit;
};

constexpr CapacityRow kCapacityRows[] = {
    {16384, 16, 16},     // 8 MiB
    {131072, 32, 32},    // 64 MiB
    {524288, 32, 64},    // 256 MiB
    {2097152, 32, 128},  // 1 GiB
    {4194304, 64, 128},  // 2 GiB; also taken by larger protected cards
};

constexpr std::uint32_t kRootEntries = 512;
constexpr std::uint32_t kDirEntryBytes = 32;

std::uint8_t Fat16PartitionType(std::uint32_t partitionSize) {
    if (partitionSize < 32680)
        return Mbr::kPartitionFat12;
    if (partitionSize < 65536)
        return Mbr::kPartitionFat16;
    return Mbr::kPartitionHuge;
}

// One step of the FAT size search: the layout that a FAT of sf sectors gives.
struct FatTrial {
    std::uint64_t sf, ssa, nom, max, neededSf;
};

FatTrial TryFatSize(std::uint64_t sf, std::uint64_t ts, std::uint64_t sc, std::uint64_t bu,
                    std::uint64_t rsc, std::uint64_t rds, std::uint64_t fatBits,
                    std::uint64_t bitsPerSector) {
    FatTrial t;
    t.sf = sf;
    t.ssa = rsc + 2 * sf + rds;
    t.nom = bu * CeilDiv(t.ssa, bu) - t.ssa + bu;
    const std::uint64_t used = t.nom + t.ssa;
    t.max = ts > used ? (ts - used) / sc + 1 : 1;
    t.neededSf = CeilDiv((t.max + 1) * fatBits, bitsPerSector);
    return t;
}

} // namespace

void BuildSDFormatFAT16::CalcParameters() {
    const CapacityRow& row = ClassRowFor(kCapacityRows, &CapacityRow::upToSectors,
                                         std::uint64_t(m_card.totalSectors) + m_card.protectedSectors);
    m_layout.sectorsPerCluster = row.sectorsPerCluster;
    m_layout.boundaryUnit = row.boundaryUnit;
    m_layout.rootEntries = kRootEntries;
    m_layout.bytesPerSector = m_card.bytesPerSector;
    m_layout.reservedSectors = 1;
    m_layout.numberOfFats = 2;
    m_layout.totalSectors = m_card.totalSectors;
    m_layout.extraImageSectors = 0;

    // The cluster count decides the FAT type as drivers read it: FAT16 only
    // when its layout holds clusters enough for every driver to agree.
    IterateFatSize(16);
    m_layout.partitionSize = m_layout.totalSectors - m_layout.partitionStart;
    if (m_layout.ClusterCount() < kMinFat16Clusters) {
        IterateFatSize(12);
        m_layout.partitionSize = m_layout.totalSectors - m_layout.partitionStart;
        if (m_layout.ClusterCount() > kMaxFat12Clusters) {
            // Neither type fits: end the partition early at the largest FAT12
            // volume, one sector short of another cluster.
            m_layout.maxCluster = kMaxFat12Clusters + 1;
            m_layout.partitionSize =
                m_layout.systemArea + (kMaxFat12Clusters + 1) * m_layout.sectorsPerCluster - 1;
        }
    }
    m_layout.partitionType = Fat16PartitionType(m_layout.partitionSize);
    CalcChsAddresses();
}

void BuildSDFormatFAT16::IterateFatSize(std::uint32_t fatBits) {
    const std::uint64_t ts = m_layout.totalSectors;
    const std::uint64_t sc = m_layout.sectorsPerCluster;
    const std::uint64_t bu = m_layout.boundaryUnit;
    const std::uint64_t ss = m_layout.bytesPerSector;
    const std::uint64_t rsc = m_layout.reservedSectors;
    const std::uint64_t rds = CeilDiv(kDirEntryBytes * m_layout.rootEntries, ss);
    const std::uint64_t bitsPerSector = ss * 8;
    const auto trial = [&](std::uint64_t sf) {
        return TryFatSize(sf, ts, sc, bu, rsc, rds, fatBits, bitsPerSector);
    };

    FatTrial t = trial(CeilDiv(ts * fatBits / sc, bitsPerSector));
    std::vector<std::uint64_t> tried;
    while (t.neededSf != t.sf) {
        bool cycle = false;
        for (std::uint64_t sf : tried)
            cycle = cycle || sf == t.neededSf;
        if (cycle) {
            // Two sizes that call for each other: keep the smaller FAT and put
            // the data area where the larger one puts it, which it still covers.
            const std::uint64_t small = t.sf < t.neededSf ? t.sf : t.neededSf;
            const std::uint64_t large = t.sf < t.neededSf ? t.neededSf : t.sf;
            t = trial(large);
            t.ssa -= 2 * (large - small);
            t.nom += 2 * (large - small);
            t.sf = small;
            break;
        }
        tried.push_back(t.sf);
        t = trial(t.neededSf);
    }

    m_layout.fatBits = fatBits;
    m_layout.sectorsPerFat = static_cast<std::uint32_t>(t.sf);
    m_layout.systemArea = static_cast<std::uint32_t>(t.ssa);
    m_layout.partitionStart = static_cast<std::uint32_t>(t.nom);
    m_layout.maxCluster = static_cast<std::uint32_t>(t.max);
}

void BuildSDFormatFAT16::WritePartitionTable() {
    RenderPartitionTable();
}

void BuildSDFormatFAT16::WriteBootRecord() {
    std::vector<std::uint8_t> boot = ZeroSectors(1);
    RenderBootSector(boot.data(), m_layout.sectorsPerFat, kFat16ExtendedBpb,
                     m_layout.fatBits == 12 ? "FAT12   " : "FAT16   ");
    Place(0, std::move(boot));
    Advance(1);
}

// Entries 0 and 1 in the first sector; every further entry is free, zero.
void BuildSDFormatFAT16::WriteFAT() {
    std::vector<std::uint8_t> head = ZeroSectors(1);
    std::uint8_t* p = head.data();
    p[0] = 0xF8;
    p[1] = 0xFF;
    p[2] = 0xFF;
    if (m_layout.fatBits == 16)
        p[3] = 0xFF;
    Place(0, std::move(head));
    Advance(m_layout.sectorsPerFat);
}

// The root directory holds no entries: zero sectors.
void BuildSDFormatFAT16::WriteRootDirectory() {
    Advance(m_layout.systemArea - 2 * m_layout.sectorsPerFat - m_layout.reservedSectors);
}
