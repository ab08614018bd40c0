// The exFAT system area checked on its bytes, against the numbers of the
// file system's definition written out here, not the builder's constants:
// what an outside checker lets pass unnoticed is caught here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "build_sd_format.h"
#include "case_name.h"
#include "exfat_checksum.h"
#include "exfat_upcase_table.h"
#include "le_bytes.h"
#include "system_area_stream.h"
#include "test_cards.h"

namespace {

constexpr std::uint32_t kSerial = 0x2468ACE1;
constexpr std::size_t kSector = 512;

bool AllZero(const std::uint8_t* from, std::size_t count) {
    return std::all_of(from, from + count, [](std::uint8_t b) { return b == 0; });
}

// The sum of the definition, byte by byte, skipping bytes 106, 107 and 112.
std::uint32_t ReferenceBootChecksum(const std::uint8_t* region) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 11 * kSector; ++i) {
        if (i == 106 || i == 107 || i == 112)
            continue;
        sum = ((sum & 1) ? 0x80000000u : 0) + (sum >> 1) + region[i];
    }
    return sum;
}

std::uint32_t ReferenceTableChecksum(const std::uint8_t* table, std::size_t bytes) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        sum = ((sum & 1) ? 0x80000000u : 0) + (sum >> 1) + table[i];
    return sum;
}

struct RenderCase {
    const char* name;
    std::uint32_t total, sc, bu, clusters;
};

const RenderCase kRenderCases[] = {
    {"Card64GB", 124735488, 256, 32768, 486992},
    {"Card512GB", 1000144896, 512, 65536, 1953152},
    {"SdxcLargest", 4294705152, 1024, 131072, 4193792},
};

class ExFatRenderTest : public ::testing::TestWithParam<RenderCase> {
protected:
    void SetUp() override {
        const RenderCase& c = GetParam();
        builder = std::make_unique<BuildSDFormatExFAT>(MakeCard(c.total, 0, 255, 63), &serial);
        ASSERT_TRUE(builder->Build());
        ASSERT_EQ(builder->GetLayout().ImageSectors(), 2 * c.bu + 3 * c.sc);
        stream = std::make_unique<SystemAreaStream>(*builder, kChunk);
    }

    // Sectors first to first + count - 1 of the card, as the format run streams them.
    std::vector<std::uint8_t> Read(std::uint32_t first, std::uint32_t count) const {
        std::vector<std::uint8_t> bytes(std::size_t(count) * kSector);
        for (std::uint32_t done = 0; done < count; done += kChunk) {
            const std::uint32_t n = std::min(kChunk, count - done);
            std::memcpy(bytes.data() + std::size_t(done) * kSector, stream->Sectors(first + done, n), n * kSector);
        }
        return bytes;
    }
    // Whether the sectors from first on, count of them, stream as zeros.
    bool ZeroSectors(std::uint32_t first, std::uint32_t count) const {
        for (std::uint32_t done = 0; done < count; done += kChunk) {
            const std::uint32_t n = std::min(kChunk, count - done);
            if (!AllZero(stream->Sectors(first + done, n), n * kSector))
                return false;
        }
        return true;
    }
    // The sector where the cluster heap's cluster n starts.
    std::uint32_t ClusterSector(std::uint32_t n) const {
        const RenderCase& c = GetParam();
        return 2 * c.bu + (n - 2) * c.sc;
    }

    static constexpr std::uint32_t kChunk = 64;
    FixedSerial serial{kSerial};
    std::unique_ptr<BuildSDFormatExFAT> builder;
    std::unique_ptr<SystemAreaStream> stream;
};

TEST_P(ExFatRenderTest, PartitionTable) {
    const RenderCase& c = GetParam();
    const std::vector<std::uint8_t> mbr = Read(0, 1);
    const std::uint8_t* entry = mbr.data() + 0x1BE;
    EXPECT_TRUE(AllZero(mbr.data(), 0x1BE));
    EXPECT_EQ(entry[0], 0x00);
    EXPECT_EQ(entry[4], 0x07);
    EXPECT_EQ(GetLE32(entry + 8), c.bu);
    EXPECT_EQ(GetLE32(entry + 12), c.total - c.bu);
    EXPECT_TRUE(AllZero(entry + 16, 48));
    EXPECT_EQ(GetLE16(mbr.data() + 0x1FE), 0xAA55u);
    EXPECT_TRUE(ZeroSectors(1, c.bu - 1));
}

TEST_P(ExFatRenderTest, BootSector) {
    const RenderCase& c = GetParam();
    const std::vector<std::uint8_t> sector = Read(c.bu, 1);
    const std::uint8_t* boot = sector.data();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(boot), 11), "\xEB\x76\x90" "EXFAT   ");
    EXPECT_TRUE(AllZero(boot + 11, 53));
    EXPECT_EQ(GetLE64(boot + 64), c.bu);                                   // PartitionOffset
    EXPECT_EQ(GetLE64(boot + 72), c.bu + std::uint64_t(c.clusters) * c.sc); // VolumeLength
    EXPECT_EQ(GetLE32(boot + 80), c.bu / 2);                               // FatOffset
    EXPECT_EQ(GetLE32(boot + 84), c.bu / 2);                               // FatLength
    EXPECT_GE(std::uint64_t(GetLE32(boot + 84)) * kSector, (std::uint64_t(c.clusters) + 2) * 4);
    EXPECT_EQ(GetLE32(boot + 88), c.bu);                                   // ClusterHeapOffset
    EXPECT_EQ((c.bu + GetLE32(boot + 88)) % c.bu, 0u);                     // on the card's boundary
    EXPECT_EQ(GetLE32(boot + 92), c.clusters);
    EXPECT_EQ(GetLE32(boot + 96), 4u);                                     // root directory cluster
    EXPECT_EQ(GetLE32(boot + 100), kSerial);
    EXPECT_EQ(GetLE16(boot + 104), 0x0100u);
    EXPECT_EQ(GetLE16(boot + 106), 0u);                                    // VolumeFlags
    EXPECT_EQ(boot[108], 9);
    EXPECT_EQ(1u << boot[109], c.sc);
    EXPECT_EQ(boot[110], 1);
    EXPECT_EQ(boot[111], 0x80);
    EXPECT_EQ(boot[112], 0);                                               // PercentInUse
    EXPECT_TRUE(AllZero(boot + 113, 7));
    EXPECT_TRUE(std::all_of(boot + 120, boot + 510, [](std::uint8_t b) { return b == 0xF4; }));
    EXPECT_EQ(GetLE16(boot + 510), 0xAA55u);
}

TEST_P(ExFatRenderTest, BootRegionsAndTheirChecksum) {
    const RenderCase& c = GetParam();
    const std::vector<std::uint8_t> regions = Read(c.bu, 24);
    const std::uint8_t* region = regions.data();
    for (std::uint32_t s = 1; s <= 8; ++s) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(AllZero(region + s * kSector, kSector - 4));
        EXPECT_EQ(GetLE32(region + s * kSector + kSector - 4), 0xAA550000u);
    }
    EXPECT_TRUE(AllZero(region + 9 * kSector, 2 * kSector)); // OEM parameters, reserved
    const std::uint32_t sum = ReferenceBootChecksum(region);
    for (std::size_t at = 0; at < kSector; at += 4)
        ASSERT_EQ(GetLE32(region + 11 * kSector + at), sum) << at;
    EXPECT_EQ(std::memcmp(region + 12 * kSector, region, 12 * kSector), 0);
    EXPECT_TRUE(ZeroSectors(c.bu + 24, c.bu / 2 - 24));
}

TEST_P(ExFatRenderTest, FatAndBitmap) {
    const RenderCase& c = GetParam();
    const std::vector<std::uint8_t> head = Read(c.bu + c.bu / 2, 1);
    const std::uint8_t* fat = head.data();
    const std::uint32_t first[] = {0xFFFFFFF8, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(GetLE32(fat + 4 * i), first[i]) << i;
    EXPECT_TRUE(AllZero(fat + 20, kSector - 20));
    EXPECT_TRUE(ZeroSectors(c.bu + c.bu / 2 + 1, c.bu / 2 - 1));

    const std::vector<std::uint8_t> bitmap = Read(ClusterSector(2), c.sc);
    EXPECT_EQ(bitmap[0], 0x07);
    EXPECT_TRUE(AllZero(bitmap.data() + 1, bitmap.size() - 1));
}

TEST_P(ExFatRenderTest, UpcaseTableAndRootDirectory) {
    const RenderCase& c = GetParam();
    const std::vector<std::uint8_t> upcaseCluster = Read(ClusterSector(3), c.sc);
    const std::uint8_t* table = upcaseCluster.data();
    EXPECT_EQ(ReferenceTableChecksum(table, 5836), 0xE619D30Du);
    EXPECT_TRUE(AllZero(table + 5836, upcaseCluster.size() - 5836));

    const std::vector<std::uint8_t> rootCluster = Read(ClusterSector(4), c.sc);
    const std::uint8_t* root = rootCluster.data();
    EXPECT_EQ(root[0], 0x03); // a volume label entry not in use: no label
    EXPECT_TRUE(AllZero(root + 1, 31));
    const std::uint8_t* bitmap = root + 32;
    EXPECT_EQ(bitmap[0], 0x81);
    EXPECT_TRUE(AllZero(bitmap + 1, 19));
    EXPECT_EQ(GetLE32(bitmap + 20), 2u);
    EXPECT_EQ(GetLE64(bitmap + 24), (c.clusters + 7) / 8);
    const std::uint8_t* upcase = root + 64;
    EXPECT_EQ(upcase[0], 0x82);
    EXPECT_TRUE(AllZero(upcase + 1, 3));
    EXPECT_EQ(GetLE32(upcase + 4), 0xE619D30Du);
    EXPECT_TRUE(AllZero(upcase + 8, 12));
    EXPECT_EQ(GetLE32(upcase + 20), 3u);
    EXPECT_EQ(GetLE64(upcase + 24), 5836u);
    EXPECT_TRUE(AllZero(root + 96, rootCluster.size() - 96));
}

INSTANTIATE_TEST_SUITE_P(ExFat, ExFatRenderTest, ::testing::ValuesIn(kRenderCases), CaseName());

// Every character's upper case, decompressed from the table.
std::vector<std::uint16_t> Decompress(const std::vector<std::uint8_t>& table) {
    std::vector<std::uint16_t> upper;
    for (std::size_t at = 0; at + 1 < table.size(); at += 2) {
        const std::uint16_t word = static_cast<std::uint16_t>(GetLE16(table.data() + at));
        if (word == 0xFFFF && at + 3 < table.size()) {
            const std::uint16_t run = static_cast<std::uint16_t>(GetLE16(table.data() + at + 2));
            for (std::uint16_t i = 0; i < run; ++i)
                upper.push_back(static_cast<std::uint16_t>(upper.size()));
            at += 2;
        } else {
            upper.push_back(word);
        }
    }
    return upper;
}

TEST(ExFatUpcaseTable, RecommendedTableByLengthChecksumAndMapping) {
    const std::vector<std::uint8_t> table = CompressedUpcaseTable();
    ASSERT_EQ(table.size(), 5836u);
    EXPECT_EQ(ReferenceTableChecksum(table.data(), table.size()), 0xE619D30Du);
    EXPECT_EQ(ExFatChecksum(table.data(), table.size()), 0xE619D30Du);

    const std::vector<std::uint16_t> upper = Decompress(table);
    ASSERT_EQ(upper.size(), 0x10000u);
    const std::pair<std::uint16_t, std::uint16_t> mappings[] = {
        {'a', 'A'},       {'z', 'Z'},       {'A', 'A'},       {0x00E9, 0x00C9}, {0x00FF, 0x0178},
        {0x0101, 0x0100}, {0x03C9, 0x03A9}, {0x0450, 0x0400}, {0x2D00, 0x10A0}, {0xFF41, 0xFF21},
        {0x00DF, 0x00DF}, {0xFFFF, 0xFFFF},
    };
    for (const auto& [c, u] : mappings)
        EXPECT_EQ(upper[c], u) << std::hex << c;
}

TEST(ExFatChecksum, BootRegionLeavesOutFlagsAndPercentInUse) {
    std::vector<std::uint8_t> region(11 * kSector);
    for (std::size_t i = 0; i < region.size(); ++i)
        region[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::uint32_t sum = BootRegionChecksum(region.data(), kSector);
    EXPECT_EQ(sum, ReferenceBootChecksum(region.data()));
    for (std::size_t skipped : {106, 107, 112}) {
        std::vector<std::uint8_t> changed = region;
        changed[skipped] ^= 0xFF;
        EXPECT_EQ(BootRegionChecksum(changed.data(), kSector), sum) << skipped;
    }
    for (std::size_t counted : {0, 105, 108, 111, 113, 11 * 512 - 1}) {
        std::vector<std::uint8_t> changed = region;
        changed[counted] ^= 0x01;
        EXPECT_NE(BootRegionChecksum(changed.data(), kSector), sum) << counted;
    }
}

} // namespace
