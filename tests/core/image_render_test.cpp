#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "build_sd_format.h"
#include "le_bytes.h"
#include "system_area_bytes.h"
#include "test_cards.h"

namespace {

constexpr std::uint32_t kSerial = 0x12345678;

// True when every byte of [from, to) is zero.
bool AllZero(const std::uint8_t* from, const std::uint8_t* to) {
    for (; from < to; ++from)
        if (*from)
            return false;
    return true;
}

std::string Text(const std::uint8_t* p, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}

TEST(ImageRender, Fat16SystemArea) {
    const SDCardInfo card = MakeCard(3862528, 40000, 128, 63);
    FixedSerial serial(kSerial);
    BuildSDFormatFAT16 builder(card, &serial);
    ASSERT_TRUE(builder.Build());
    const std::vector<std::uint8_t> area = SystemAreaBytes(builder);
    ASSERT_EQ(area.size(), 327680u);
    const std::uint8_t* image = area.data();

    const std::uint8_t* mbr = image;
    EXPECT_TRUE(AllZero(mbr, mbr + 0x1BE));
    const std::uint8_t entry[16] = {0x00, 0x02, 0x0A, 0x00, 0x06, 0x7D, 0x7D, 0xDE,
                                    135,  0,    0,    0,    0x79, 0xEF, 0x3A, 0x00};
    EXPECT_EQ(std::memcmp(mbr + 0x1BE, entry, 16), 0);
    EXPECT_TRUE(AllZero(mbr + 0x1CE, mbr + 0x1FE));
    EXPECT_EQ(GetLE16(mbr + 0x1FE), 0xAA55u);
    EXPECT_TRUE(AllZero(image + 512, image + 135 * 512));

    const std::uint8_t* boot = image + 135 * 512;
    EXPECT_EQ(Text(boot, 3), "\xE9\xFD\xFF");
    EXPECT_EQ(Text(boot + 3, 8), "MSDOS5.0");
    EXPECT_EQ(GetLE16(boot + 0x0B), 512u);
    EXPECT_EQ(boot[0x0D], 64);
    EXPECT_EQ(GetLE16(boot + 0x0E), 1u);
    EXPECT_EQ(boot[0x10], 2);
    EXPECT_EQ(GetLE16(boot + 0x11), 512u);
    EXPECT_EQ(GetLE16(boot + 0x13), 0u);
    EXPECT_EQ(boot[0x15], 0xF8);
    EXPECT_EQ(GetLE16(boot + 0x16), 236u);
    EXPECT_EQ(GetLE16(boot + 0x18), 63u);
    EXPECT_EQ(GetLE16(boot + 0x1A), 128u);
    EXPECT_EQ(GetLE32(boot + 0x1C), 135u);
    EXPECT_EQ(GetLE32(boot + 0x20), 3862393u);
    EXPECT_EQ(boot[0x24], 0x80);
    EXPECT_EQ(boot[0x25], 0);
    EXPECT_EQ(boot[0x26], 0x29);
    EXPECT_EQ(GetLE32(boot + 0x27), kSerial);
    EXPECT_EQ(Text(boot + 0x2B, 11), "NO NAME    ");
    EXPECT_EQ(Text(boot + 0x36, 8), "FAT16   ");
    EXPECT_TRUE(AllZero(boot + 0x3E, boot + 0x1FE));
    EXPECT_EQ(GetLE16(boot + 0x1FE), 0xAA55u);

    for (int copy = 0; copy < 2; ++copy) {
        const std::uint8_t* fat = boot + 512 + copy * 236 * 512;
        EXPECT_EQ(GetLE32(fat), 0xFFFFFFF8u);
        EXPECT_TRUE(AllZero(fat + 4, fat + 236 * 512));
    }
    // Root directory: all zero up to the image's end.
    EXPECT_TRUE(AllZero(boot + 512 * (1 + 2 * 236), image + area.size()));
}

TEST(ImageRender, Fat12FatAndSmallPartitionFields) {
    FixedSerial serial(kSerial);
    BuildSDFormatFAT16 builder(MakeCard(30000, 0, 4, 16), &serial);
    ASSERT_TRUE(builder.Build());
    const std::vector<std::uint8_t> area = SystemAreaBytes(builder);
    ASSERT_EQ(area.size(), 96u * 512);
    const std::uint8_t* boot = area.data() + 57 * 512;
    EXPECT_EQ(GetLE16(boot + 0x13), 29943u);
    EXPECT_EQ(GetLE32(boot + 0x20), 0u);
    EXPECT_EQ(Text(boot + 0x36, 8), "FAT12   ");
    const std::uint8_t* fat = boot + 512;
    EXPECT_EQ(Text(fat, 4), std::string("\xF8\xFF\xFF\x00", 4));
    EXPECT_EQ(area[0x1C2], 0x01);
}

TEST(ImageRender, Fat32ReservedRegionFatAndRootCluster) {
    FixedSerial serial(kSerial);
    BuildSDFormatFAT32 builder(MakeCard(7744512, 0, 128, 63), &serial);
    ASSERT_TRUE(builder.Build());
    const std::vector<std::uint8_t> area = SystemAreaBytes(builder);
    ASSERT_EQ(area.size(), 24640u * 512);
    const std::uint8_t* image = area.data();
    const std::uint8_t entry[16] = {0x00, 0x02, 0x03, 0x01, 0x0B, 0x30, 0xF0, 0xC0,
                                    0x00, 0x20, 0x00, 0x00, 0x00, 0x0C, 0x76, 0x00};
    EXPECT_EQ(std::memcmp(image + 0x1BE, entry, 16), 0);
    EXPECT_TRUE(AllZero(image + 512, image + 8192 * 512));

    const std::uint8_t* boot = image + 8192 * 512;
    EXPECT_EQ(Text(boot, 11), "\xE9\xFD\xFFMSDOS5.0");
    EXPECT_EQ(GetLE16(boot + 0x0B), 512u);
    EXPECT_EQ(boot[0x0D], 64);
    EXPECT_EQ(GetLE16(boot + 0x0E), 14498u);
    EXPECT_EQ(boot[0x10], 2);
    EXPECT_EQ(GetLE16(boot + 0x11), 0u);
    EXPECT_EQ(GetLE16(boot + 0x13), 0u);
    EXPECT_EQ(boot[0x15], 0xF8);
    EXPECT_EQ(GetLE16(boot + 0x16), 0u);
    EXPECT_EQ(GetLE16(boot + 0x18), 63u);
    EXPECT_EQ(GetLE16(boot + 0x1A), 128u);
    EXPECT_EQ(GetLE32(boot + 0x1C), 8192u);
    EXPECT_EQ(GetLE32(boot + 0x20), 7736320u);
    EXPECT_EQ(GetLE32(boot + 0x24), 943u);
    EXPECT_EQ(GetLE32(boot + 0x28), 0u);
    EXPECT_EQ(GetLE32(boot + 0x2C), 2u);
    EXPECT_EQ(GetLE16(boot + 0x30), 1u);
    EXPECT_EQ(GetLE16(boot + 0x32), 6u);
    EXPECT_TRUE(AllZero(boot + 0x34, boot + 0x40));
    EXPECT_EQ(boot[0x40], 0x80);
    EXPECT_EQ(boot[0x42], 0x29);
    EXPECT_EQ(GetLE32(boot + 0x43), kSerial);
    EXPECT_EQ(Text(boot + 0x47, 11), "NO NAME    ");
    EXPECT_EQ(Text(boot + 0x52, 8), std::string("FAT32\0\0\0", 8));
    EXPECT_TRUE(AllZero(boot + 0x5A, boot + 0x1FE));
    EXPECT_EQ(GetLE16(boot + 0x1FE), 0xAA55u);

    const std::uint8_t* fsInfo = boot + 512;
    EXPECT_EQ(Text(fsInfo, 4), "RRaA");
    EXPECT_TRUE(AllZero(fsInfo + 4, fsInfo + 0x1E4));
    EXPECT_EQ(Text(fsInfo + 0x1E4, 4), "rrAa");
    EXPECT_EQ(GetLE32(fsInfo + 0x1E8), 0xFFFFFFFFu);
    EXPECT_EQ(GetLE32(fsInfo + 0x1EC), 0xFFFFFFFFu);
    EXPECT_TRUE(AllZero(fsInfo + 0x1F0, fsInfo + 0x1FE));
    EXPECT_EQ(GetLE16(fsInfo + 0x1FE), 0xAA55u);

    const std::uint8_t* spare = boot + 2 * 512;
    EXPECT_TRUE(AllZero(spare, spare + 0x1FE));
    EXPECT_EQ(GetLE16(spare + 0x1FE), 0xAA55u);
    EXPECT_TRUE(AllZero(boot + 3 * 512, boot + 6 * 512));
    EXPECT_EQ(std::memcmp(boot + 6 * 512, boot, 3 * 512), 0);
    EXPECT_TRUE(AllZero(boot + 9 * 512, boot + 14498 * 512));

    for (int copy = 0; copy < 2; ++copy) {
        const std::uint8_t* fat = boot + (14498 + copy * 943) * 512;
        EXPECT_EQ(GetLE32(fat + 0), 0x0FFFFFF8u);
        EXPECT_EQ(GetLE32(fat + 4), 0x0FFFFFFFu);
        EXPECT_EQ(GetLE32(fat + 8), 0x0FFFFFFFu);
        EXPECT_TRUE(AllZero(fat + 12, fat + 943 * 512));
    }
    // Cluster 2, the root directory, closes the image zeroed.
    EXPECT_TRUE(AllZero(image + (8192 + 16384) * 512, image + area.size()));
}

TEST(ImageRender, SecondBuildChangesNothing) {
    TimeSeededSerial serial([n = 1000u]() mutable { return n++; });
    BuildSDFormatFAT16 builder(MakeCard(30000, 0, 4, 16), &serial);
    ASSERT_TRUE(builder.Build());
    const std::vector<std::uint8_t> before = SystemAreaBytes(builder);
    EXPECT_FALSE(builder.Build());
    EXPECT_EQ(SystemAreaBytes(builder), before);
}

} // namespace
