#include <gtest/gtest.h>

#include <cstdint>

#include "build_sd_format.h"
#include "test_cards.h"

namespace {

std::uint64_t FatSectorsFor(std::uint64_t maxCluster, std::uint32_t fatBits) {
    return ((maxCluster + 1) * fatBits + 4095) / 4096;
}

// The two ways FAT drivers tell the type from the cluster count: the rule of
// Windows and Linux, and the one of the FAT module many cameras carry, which
// puts each border count one type lower.
std::uint32_t TypeByWindowsRule(std::uint64_t clusters) {
    return clusters < 4085 ? 12 : clusters < 65525 ? 16 : 32;
}

std::uint32_t TypeByDeviceRule(std::uint64_t clusters) {
    return clusters <= 4085 ? 12 : clusters <= 65525 ? 16 : 32;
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
    // Drivers count the clusters that fit the partition after its system area.
    const std::uint64_t clusters = (l.partitionSize - l.systemArea) / l.sectorsPerCluster;
    if (clusters + 1 != l.maxCluster)
        return ::testing::AssertionFailure() << "MAX " << l.maxCluster << " not the partition's";
    if (TypeByWindowsRule(clusters) != l.fatBits || TypeByDeviceRule(clusters) != l.fatBits)
        return ::testing::AssertionFailure() << "FAT" << l.fatBits << " with " << clusters << " clusters";
    if (l.fatBits == 32 && (l.reservedSectors < 10 || l.reservedSectors > 0xFFFF))
        return ::testing::AssertionFailure() << "RSC " << l.reservedSectors;
    return ::testing::AssertionSuccess();
}

SDFormatLayout LayoutOf(const SDCardInfo& card) {
    const std::unique_ptr<BuildSDFormat> builder = CreateSDFormatBuilder(card);
    builder->CalcParameters();
    return builder->GetLayout();
}

TEST(LayoutSweep, EveryFat16CardSize) {
    std::uint32_t cycles = 0;
    for (std::uint32_t total = 80; total <= kMaxFat16CardSectors; ++total) {
        const SDFormatLayout l = LayoutOf(MakeCard(total));
        ASSERT_GE(l.maxCluster, 2u) << total;
        ASSERT_TRUE(HoldsInvariants(l)) << total;
        // NOM leaves its usual range only where two FAT sizes alternate.
        if (l.partitionStart >= 2 * l.boundaryUnit)
            ++cycles;
    }
    EXPECT_GT(cycles, 0u);
}

TEST(LayoutSweep, Fat16CardsWithProtectedAreas) {
    for (std::uint32_t protectedSectors : {1u, 4000u, 40961u, 200000u}) {
        for (std::uint32_t total = 80; total <= kMaxFat16CardSectors; total += 61) {
            const SDFormatLayout l = LayoutOf(MakeCard(total, protectedSectors));
            // A protected area can call for clusters larger than a tiny card.
            if (l.maxCluster < 2 && total < 1024)
                continue;
            ASSERT_TRUE(HoldsInvariants(l)) << total << "+" << protectedSectors;
        }
    }
}

// Every size near the FAT12/FAT16 border, with the protected areas that move it.
TEST(LayoutSweep, Fat12BorderWithProtectedAreas) {
    for (std::uint32_t protectedSectors = 0; protectedSectors <= 4096; protectedSectors += 128)
        for (std::uint32_t total = 130000; total <= 132000; ++total)
            ASSERT_TRUE(HoldsInvariants(LayoutOf(MakeCard(total, protectedSectors))))
                << total << "+" << protectedSectors;
}

TEST(LayoutSweep, Fat32CardSizesUpToTheLargest32BitCount) {
    // Every size near the bottom, then a spread up to 2^32 - 1 with an odd stride.
    for (std::uint64_t total = kMaxFat16CardSectors + 1; total <= 0xFFFFFFFFu;
         total += total < 4300000 ? 1 : 104729)
        ASSERT_TRUE(HoldsInvariants(LayoutOf(MakeCard(static_cast<std::uint32_t>(total), 0, 255, 63))))
            << total;
    EXPECT_TRUE(HoldsInvariants(LayoutOf(MakeCard(0xFFFFFFFFu, 0, 255, 63))));
}

// Built directly, the FAT32 layout ends on cards far below its range too.
TEST(LayoutSweep, Fat32BuilderEndsOnTinyCards) {
    for (std::uint32_t total : {0u, 1u, 8192u, 16416u, 100000u}) {
        BuildSDFormatFAT32 builder(MakeCard(total));
        builder.CalcParameters();
        EXPECT_EQ(builder.HasDataCluster(), total >= 16416u) << total;
    }
}

} // namespace
