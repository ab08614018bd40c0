#include <gtest/gtest.h>

#include "build_sd_format.h"
#include "test_cards.h"

namespace {

SDFormatLayout LayoutOf(const SDCardInfo& card) {
    BuildSDFormatFAT32 builder(card);
    builder.CalcParameters();
    return builder.GetLayout();
}

TEST(Fat32Layout, WorkedExamples) {
    struct Example {
        SDCardInfo card;
        std::uint32_t sc, sf, rsc, ssa, max, partitionSize;
        std::uint8_t type;
    };
    const Example examples[] = {
        // 32 KiB clusters would be 64,640: too few for every driver to read
        // FAT32, so 16 KiB clusters in one boundary unit.
        {MakeCard(4153345), 32, 1011, 6170, 8192, 129281, 4145153, 0x0B},
        {MakeCard(4218239), 32, 1026, 6140, 8192, 131308, 4210047, 0x0B},
        // 65,526 clusters of 32 KiB.
        {MakeCard(4218240), 64, 512, 15360, 16384, 65527, 4210048, 0x0B},
        // The first estimate 945 asks for 944, so 943 is tried, which needs a
        // second boundary unit.
        {MakeCard(7744512, 0, 128, 63), 64, 943, 14498, 16384, 120625, 7736320, 0x0B},
        {MakeCard(15523840, 0, 255, 63), 64, 1894, 4404, 8192, 242305, 15515648, 0x0B},
        // Both FATs leave exactly ten reserved sectors in one boundary unit.
        {MakeCard(33521600, 0, 255, 63), 64, 4091, 10, 8192, 523520, 33513408, 0x0C},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.card.totalSectors);
        const SDFormatLayout l = LayoutOf(e.card);
        EXPECT_EQ(l.fatBits, 32u);
        EXPECT_EQ(l.sectorsPerCluster, e.sc);
        EXPECT_EQ(l.boundaryUnit, 8192u);
        EXPECT_EQ(l.partitionStart, 8192u);
        EXPECT_EQ(l.extraImageSectors, e.sc);
        EXPECT_EQ(l.sectorsPerFat, e.sf);
        EXPECT_EQ(l.reservedSectors, e.rsc);
        EXPECT_EQ(l.systemArea, e.ssa);
        EXPECT_EQ(l.maxCluster, e.max);
        EXPECT_EQ(l.partitionSize, e.partitionSize);
        EXPECT_EQ(l.partitionType, e.type);
        EXPECT_EQ(l.ImageSectors(), 8192 + e.ssa + e.sc);
    }
}

TEST(Fat32Layout, ChsAddresses) {
    struct Case {
        SDCardInfo card;
        ChsAddress start, end;
    };
    const Case cases[] = {
        {MakeCard(7744512, 0, 128, 63), {2, 3, 1}, {48, 48, 960}},
        {MakeCard(15523840, 0, 255, 63), {130, 3, 0}, {80, 10, 966}},
    };
    for (const Case& c : cases) {
        const SDFormatLayout l = LayoutOf(c.card);
        EXPECT_EQ(l.start.head, c.start.head);
        EXPECT_EQ(l.start.sector, c.start.sector);
        EXPECT_EQ(l.start.cylinder, c.start.cylinder);
        EXPECT_EQ(l.end.head, c.end.head);
        EXPECT_EQ(l.end.sector, c.end.sector);
        EXPECT_EQ(l.end.cylinder, c.end.cylinder);
    }
}

TEST(Fat32Layout, PartitionTypeBySize) {
    EXPECT_EQ(LayoutOf(MakeCard(16450559 + 8192)).partitionType, 0x0B);
    EXPECT_EQ(LayoutOf(MakeCard(16450560 + 8192)).partitionType, 0x0C);
}

TEST(Fat32Layout, ReservedRegionNeverBelowTenSectors) {
    // Around 16 GiB the two FATs end within ten sectors of a boundary unit;
    // the reserved region then reaches into one more unit.
    bool sawTightUnit = false;
    for (std::uint32_t total = 33500000; total < 33700000; total += 61) {
        const SDFormatLayout l = LayoutOf(MakeCard(total));
        ASSERT_GE(l.reservedSectors, 10u) << total;
        sawTightUnit = sawTightUnit || (2 * l.sectorsPerFat) % 8192 >= 8183;
    }
    EXPECT_TRUE(sawTightUnit);
}

TEST(Fat32Layout, LargestCardsComputeWithoutOverflow) {
    for (std::uint32_t total : {66945024u, 67117056u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(total);
        const SDFormatLayout l = LayoutOf(MakeCard(total, 0, 255, 63));
        EXPECT_EQ(l.partitionSize, total - 8192);
        EXPECT_EQ(l.DataStart() % 8192, 0u);
        EXPECT_LE(std::uint64_t(l.DataStart()) + std::uint64_t(l.maxCluster - 1) * 64, total);
        EXPECT_EQ((std::uint64_t(l.maxCluster + 1) * 32 + 4095) / 4096, l.sectorsPerFat);
    }
}

} // namespace
