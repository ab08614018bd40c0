#include <gtest/gtest.h>

#include "build_sd_format.h"
#include "le_bytes.h"
#include "system_area_bytes.h"
#include "test_cards.h"

namespace {

SDFormatLayout LayoutOf(const SDCardInfo& card) {
    BuildSDFormatFAT16 builder(card);
    builder.CalcParameters();
    return builder.GetLayout();
}

struct WorkedExample {
    SDCardInfo card;
    std::uint32_t sc, bu, fatBits, sf, ssa, nom, max, partitionSize;
    std::uint8_t type;
};

TEST(Fat16Layout, WorkedExamples) {
    const WorkedExample examples[] = {
        {MakeCard(3862528, 40000, 128, 63), 64, 128, 16, 236, 505, 135, 60343, 3862393, 0x06},
        {MakeCard(30000, 0, 4, 16), 32, 32, 12, 3, 39, 57, 935, 29943, 0x01},
    };
    for (const WorkedExample& e : examples) {
        SCOPED_TRACE(e.card.totalSectors);
        const SDFormatLayout l = LayoutOf(e.card);
        EXPECT_EQ(l.sectorsPerCluster, e.sc);
        EXPECT_EQ(l.boundaryUnit, e.bu);
        EXPECT_EQ(l.fatBits, e.fatBits);
        EXPECT_EQ(l.sectorsPerFat, e.sf);
        EXPECT_EQ(l.systemArea, e.ssa);
        EXPECT_EQ(l.partitionStart, e.nom);
        EXPECT_EQ(l.maxCluster, e.max);
        EXPECT_EQ(l.partitionSize, e.partitionSize);
        EXPECT_EQ(l.partitionType, e.type);
        EXPECT_EQ(l.reservedSectors, 1u);
        EXPECT_EQ(l.rootEntries, 512u);
        EXPECT_EQ(l.extraImageSectors, 0u);
        EXPECT_EQ(l.DataStart() % l.boundaryUnit, 0u);
    }
}

TEST(Fat16Layout, CapacityRowsIncludeTheirLimit) {
    struct Row {
        std::uint32_t total, protectedSectors, sc, bu;
    };
    const Row rows[] = {
        {16384, 0, 16, 16},      {16385, 0, 32, 32},      {16000, 385, 32, 32},
        {131072, 0, 32, 32},     {131073, 0, 32, 64},     {524288, 0, 32, 64},
        {524289, 0, 32, 128},    {2097152, 0, 32, 128},   {2097153, 0, 64, 128},
        {4153344, 40960, 64, 128},
        // Past the last row, only reachable with a protected area: the last row.
        {4153344, 40961, 64, 128}, {4153344, 1000000, 64, 128},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.total << "+" << r.protectedSectors);
        const SDFormatLayout l = LayoutOf(MakeCard(r.total, r.protectedSectors));
        EXPECT_EQ(l.sectorsPerCluster, r.sc);
        EXPECT_EQ(l.boundaryUnit, r.bu);
        EXPECT_EQ(l.totalSectors, r.total); // the protected area counts only for the row
    }
}

TEST(Fat16Layout, TypeFollowsTheClusterCount) {
    struct Case {
        std::uint32_t total, fatBits;
    };
    const Case cases[] = {
        {4084 * 32 + 31, 12}, // TS / SC = 4,084
        {130719, 12},
        {130720, 12},         // TS / SC = 4,085, yet fewer than 4,085 clusters fit
        {130815, 12},
        {130816, 12},         // neither type fits: FAT12 ending early
        {130847, 12},
        {130848, 12},         // FAT16 would hold 4,085 clusters, a border count
        {130879, 12},
        {130880, 16},         // 4,086 clusters
        {131072, 16},
        {4153344, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        const SDFormatLayout l = LayoutOf(MakeCard(c.total));
        EXPECT_EQ(l.fatBits, c.fatBits);
        if (c.fatBits == 12)
            EXPECT_LE(l.ClusterCount(), 4084u);
        else
            EXPECT_GE(l.ClusterCount(), 4086u);
    }
}

TEST(Fat16Layout, WhereNeitherTypeFitsThePartitionEndsAtTheLargestFat12Volume) {
    for (std::uint32_t total : {130816u, 130830u, 130847u, 130848u, 130879u}) {
        SCOPED_TRACE(total);
        const SDFormatLayout l = LayoutOf(MakeCard(total, 0, 8, 32));
        EXPECT_EQ(l.fatBits, 12u);
        EXPECT_EQ(l.maxCluster, 4085u);
        EXPECT_EQ(l.partitionSize, l.systemArea + 4085 * l.sectorsPerCluster - 1);
        EXPECT_LT(l.partitionStart + l.partitionSize, total);
        EXPECT_EQ((l.partitionSize - l.systemArea) / l.sectorsPerCluster, 4084u);
        // The end address is that of the partition's own last sector.
        const std::uint32_t last = l.partitionStart + l.partitionSize - 1;
        EXPECT_EQ(l.end.cylinder, last / (8 * 32));
        EXPECT_EQ(l.end.head, last % (8 * 32) / 32);
        EXPECT_EQ(l.end.sector, last % 32 + 1);
    }
}

TEST(Fat16Layout, PartitionTypeAndBootSectorTotalBySize) {
    // The partition size follows the card's size less a NOM that varies; look
    // for the card that gives each size. The boot sector holds the size in
    // its 16-bit field (0x13) while it fits, else in the 32-bit one (0x20).
    struct Case {
        std::uint32_t partitionSize;
        std::uint8_t type;
        std::uint32_t total16, total32;
    };
    const Case cases[] = {
        {32679, 0x01, 32679, 0}, {32680, 0x04, 32680, 0}, {65535, 0x04, 65535, 0}, {65536, 0x06, 0, 65536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partitionSize);
        bool found = false;
        for (std::uint32_t total = c.partitionSize; total < c.partitionSize + 200 && !found; ++total) {
            BuildSDFormatFAT16 builder(MakeCard(total));
            ASSERT_TRUE(builder.Build());
            const SDFormatLayout& l = builder.GetLayout();
            if (l.partitionSize != c.partitionSize)
                continue;
            found = true;
            EXPECT_EQ(l.partitionType, c.type);
            const std::vector<std::uint8_t> area = SystemAreaBytes(builder);
            const std::uint8_t* boot = area.data() + std::size_t(l.partitionStart) * 512;
            EXPECT_EQ(GetLE16(boot + 0x13), c.total16);
            EXPECT_EQ(GetLE32(boot + 0x20), c.total32);
        }
        EXPECT_TRUE(found);
    }
}

TEST(Fat16Layout, NomLiesWithinTwoBoundaryUnitsAndNeverOnOne) {
    for (std::uint32_t total : {8000u, 16384u, 100000u, 500000u, 2000000u, 3862528u}) {
        SCOPED_TRACE(total);
        const SDFormatLayout l = LayoutOf(MakeCard(total));
        EXPECT_EQ(l.systemArea % 2, 1u);
        EXPECT_GT(l.partitionStart, l.boundaryUnit);
        EXPECT_LT(l.partitionStart, 2 * l.boundaryUnit);
    }
}

TEST(Fat16Layout, AlternatingFatSizesSettleOnTheSmallerFat) {
    // On this card a FAT of 48 sectors asks for 47 and one of 47 for 48. The
    // data area stays where the 48-sector layout puts it (sector 256), which
    // 47 sectors still cover: entries 0 to 12,030 take 24,062 bytes.
    const SDFormatLayout l = LayoutOf(MakeCard(385184));
    EXPECT_EQ(l.sectorsPerCluster, 32u);
    EXPECT_EQ(l.boundaryUnit, 64u);
    EXPECT_EQ(l.sectorsPerFat, 47u);
    EXPECT_EQ(l.systemArea, 127u);
    EXPECT_EQ(l.partitionStart, 129u);
    EXPECT_EQ(l.DataStart(), 256u);
    EXPECT_EQ(l.maxCluster, 12030u);
    EXPECT_EQ(l.partitionSize, 385184u - 129u);
}

TEST(Fat16Layout, TinyCardsHaveNoDataCluster) {
    for (std::uint32_t total : {0u, 1u, 64u, 79u}) {
        BuildSDFormatFAT16 builder(MakeCard(total, 0, 2, 16));
        builder.CalcParameters();
        EXPECT_FALSE(builder.HasDataCluster()) << total;
    }
    BuildSDFormatFAT16 smallest(MakeCard(80, 0, 2, 16));
    smallest.CalcParameters();
    EXPECT_TRUE(smallest.HasDataCluster());
    EXPECT_EQ(smallest.GetLayout().maxCluster, 2u);
}

TEST(Fat16Layout, ChsAddressesOfFirstAndLastSector) {
    const SDFormatLayout l = LayoutOf(MakeCard(3862528, 40000, 128, 63));
    EXPECT_EQ(l.start.head, 2u);
    EXPECT_EQ(l.start.sector, 10u);
    EXPECT_EQ(l.start.cylinder, 0u);
    EXPECT_EQ(l.end.head, 125u);
    EXPECT_EQ(l.end.sector, 61u);
    EXPECT_EQ(l.end.cylinder, 478u);
}

} // namespace
