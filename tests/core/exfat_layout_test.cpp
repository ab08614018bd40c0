#include <gtest/gtest.h>

#include "build_sd_format.h"
#include "test_cards.h"

namespace {

SDFormatLayout LayoutOf(std::uint32_t totalSectors) {
    BuildSDFormatExFAT builder(MakeCard(totalSectors, 0, 255, 63));
    builder.CalcParameters();
    return builder.GetLayout();
}

TEST(ExFatLayout, TableOfCards) {
    struct Card {
        std::uint32_t total, sc, bu, clusters, volumeLength;
    };
    const Card cards[] = {
        {66946048, 256, 32768, 261252, 66913280},         // the first SDXC size on 1,024 sectors
        {124735488, 256, 32768, 486992, 124702720},       // 64 GB
        {249737216, 256, 32768, 975280, 249704448},       // 128 GB
        {268435456, 256, 32768, 1048320, 268402688},      // 128 GiB, the first class's last
        {268436480, 512, 65536, 524034, 268370944},
        {499744768, 512, 65536, 975808, 499679232},       // 256 GB
        {1000144896, 512, 65536, 1953152, 1000079360},    // 512 GB
        {1073741824, 512, 65536, 2096896, 1073676288},    // 512 GiB, the middle class's last
        {1073742848, 1024, 131072, 1048321, 1073611776},
        {1953124352, 1024, 131072, 1907092, 1952993280},  // 1 TB
        {4294705152, 1024, 131072, 4193792, 4294574080},  // SDXC's largest
        {4294967295, 1024, 131072, 4194047, 4294835200},  // the most a partition table holds: part of a cluster left
    };
    for (const Card& c : cards) {
        SCOPED_TRACE(c.total);
        const SDFormatLayout l = LayoutOf(c.total);
        EXPECT_EQ(l.fileSystem, FileSystem::kExFat);
        EXPECT_STREQ(FileSystemName(l), "exFAT");
        EXPECT_EQ(l.sectorsPerCluster, c.sc);
        EXPECT_EQ(l.boundaryUnit, c.bu);
        EXPECT_EQ(l.ClusterCount(), c.clusters);
        EXPECT_EQ(l.volumeLength, c.volumeLength);
        EXPECT_EQ(l.partitionStart, c.bu);
        EXPECT_EQ(l.partitionSize, c.total - c.bu);
        EXPECT_EQ(l.partitionType, 0x07);
        EXPECT_EQ(l.numberOfFats, 1u);
        EXPECT_EQ(l.reservedSectors, c.bu / 2); // the FAT offset
        EXPECT_EQ(l.sectorsPerFat, c.bu / 2);   // the FAT length
        EXPECT_EQ(l.systemArea, c.bu);          // the heap offset
        // The FAT holds an entry for every cluster, 0 and 1 besides.
        EXPECT_GE(std::uint64_t(l.sectorsPerFat) * 512, (std::uint64_t(c.clusters) + 2) * 4);
        // The heap on the card's boundary unit, every cluster inside the partition.
        EXPECT_EQ(l.DataStart() % c.bu, 0u);
        EXPECT_EQ(l.DataStart(), 2 * c.bu);
        EXPECT_EQ(c.bu + std::uint64_t(c.clusters) * c.sc, c.volumeLength);
        EXPECT_LE(l.volumeLength, l.partitionSize);
        EXPECT_GT(l.volumeLength + c.sc, l.partitionSize);
        // Bitmap, up-case table and root directory: a cluster each.
        EXPECT_EQ(l.ImageSectors(), 2 * c.bu + 3 * c.sc);
    }
}

TEST(ExFatLayout, ChsAddressesAsForLargeFat32Cards) {
    const SDFormatLayout l = LayoutOf(124735488);
    EXPECT_EQ(l.start.cylinder, 2u);
    EXPECT_EQ(l.start.head, 10u);
    EXPECT_EQ(l.start.sector, 9u);
    // Sector 124,735,487: cylinder 7,764, whose bits above 9 are dropped when stored.
    EXPECT_EQ(l.end.cylinder, 7764u);
    EXPECT_EQ(l.end.head, 108u);
    EXPECT_EQ(l.end.sector, 24u);
}

TEST(ExFatLayout, ChosenAboveSdhcsLargestOnlyWhenAskedFor) {
    struct Case {
        std::uint32_t total;
        SdxcFileSystem sdxc;
        FileSystem fileSystem;
        std::uint32_t fatBits;
    };
    const Case cases[] = {
        {66945024, SdxcFileSystem::kExFat, FileSystem::kFat, 32},
        {66945025, SdxcFileSystem::kExFat, FileSystem::kExFat, 32},
        {66945025, SdxcFileSystem::kFat32, FileSystem::kFat, 32},
        {4153344, SdxcFileSystem::kExFat, FileSystem::kFat, 16},
        {4294967295, SdxcFileSystem::kFat32, FileSystem::kFat, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        const auto builder = CreateSDFormatBuilder(MakeCard(c.total, 0, 255, 63), nullptr, c.sdxc);
        builder->CalcParameters();
        EXPECT_EQ(builder->GetLayout().fileSystem, c.fileSystem);
        EXPECT_EQ(builder->GetLayout().fatBits, c.fatBits);
    }
}

} // namespace
