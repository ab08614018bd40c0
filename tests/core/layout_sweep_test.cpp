#include <gtest/gtest.h>

#include <cstdint>

#include "build_sd_format.h"
#include "test_cards.h"

namespace {

std::uint64_t FatSectorsFor(std::uint64_t maxCluster, std::uint32_t fatBits) {
    return ((maxCluster + 1) * fatBits + 4095) / 4096;
}

// What every layout must hold: the data area on a boundary unit, a FAT of
// exactly entries 0 to MAX, MAX matching the partition, and a cluster count
// that every FAT driver reads as the type the boot sector names.
::testing::AssertionResult HoldsInvariants(const SDFormatLayout& l) {
    const std::uint64_t dataStart = std::uint64_t(l.partitionStart) + l.systemArea;
    if (dataStart % l.boundaryUnit != 0)
        return ::testing::AssertionFailure() << "data area at " << dataStart << ", BU " << l.boundaryUnit;
    if (FatSectorsFor(l.maxCluster, l.fatBits) != l.sectorsPerFat)
        return ::testing::AssertionFailure() << "SF " << l.sectorsPerFat << " for MAX " << l.maxCluster;
    if (std::uint64_t(l.partitionStart) + l.partitionSize > l.totalSectors)
        return ::testing::AssertionFailure() << "partition past the card";
    if ((l.partitionSize - l.systemArea) / l.sectorsPerCluster + 1 != l.maxCluster)
        return ::testing::AssertionFailure() << "MAX " << l.maxCluster << " not the partition's";
    const std::uint32_t clusters = l.ClusterCount();
    const bool typeFits = l.fatBits == 12   ? clusters < 4085
                          : l.fatBits == 16 ? clusters >= 4085 && clusters < 65525
                                            : l.reservedSectors >= 10 && l.reservedSectors <= 0xFFFF;
    if (!typeFits)
        return ::testing::AssertionFailure() << "FAT" << l.fatBits << " with " << clusters
                                             << " clusters, RSC " << l.reservedSectors;
    return ::testing::AssertionSuccess();
}

TEST(LayoutSweep, EveryFat16CardSize) {
    SDCardInfo card = MakeCard(0);
    BuildSDFormatFAT16 builder(card);
    std::uint32_t cycles = 0;
    for (std::uint32_t total = 80; total <= kMaxFat16CardSectors; ++total) {
        card.totalSectors = total;
        builder.CalcParameters();
        const SDFormatLayout& l = builder.GetLayout();
        ASSERT_TRUE(builder.HasDataCluster()) << total;
        ASSERT_TRUE(HoldsInvariants(l)) << total;
        // NOM leaves its usual range only where two FAT sizes alternate.
        if (l.partitionStart >= 2 * l.boundaryUnit)
            ++cycles;
    }
    EXPECT_GT(cycles, 0u);
}

TEST(LayoutSweep, Fat16CardsWithProtectedAreas) {
    SDCardInfo card = MakeCard(0);
    BuildSDFormatFAT16 builder(card);
    for (std::uint32_t protectedSectors : {1u, 4000u, 40961u, 200000u}) {
        card.protectedSectors = protectedSectors;
        for (std::uint32_t total = 80; total <= kMaxFat16CardSectors; total += 61) {
            card.totalSectors = total;
            builder.CalcParameters();
            // A protected area can call for clusters larger than a tiny card.
            if (!builder.HasDataCluster() && total < 1024)
                continue;
            ASSERT_TRUE(HoldsInvariants(builder.GetLayout())) << total << "+" << protectedSectors;
        }
    }
}

TEST(LayoutSweep, Fat32CardSizesUpToTheLargest32BitCount) {
    SDCardInfo card = MakeCard(0, 0, 255, 63);
    BuildSDFormatFAT32 builder(card);
    // Every size near the bottom, then a spread up to 2^32 - 1 with an odd stride.
    for (std::uint64_t total = kMaxFat16CardSectors + 1; total <= 0xFFFFFFFFu;
         total += total < 4300000 ? 1 : 104729) {
        card.totalSectors = static_cast<std::uint32_t>(total);
        builder.CalcParameters();
        ASSERT_TRUE(HoldsInvariants(builder.GetLayout())) << total;
    }
    card.totalSectors = 0xFFFFFFFFu;
    builder.CalcParameters();
    EXPECT_TRUE(HoldsInvariants(builder.GetLayout()));
}

} // namespace
