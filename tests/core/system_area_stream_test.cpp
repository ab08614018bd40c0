#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "build_sd_format.h"
#include "system_area_stream.h"
#include "test_cards.h"

namespace {

// Cards on both sides of every size class and FAT type border, the cards
// whose layouts take a special path, and a spread of sizes between them.
std::vector<SDCardInfo> SweepCards() {
    std::vector<SDCardInfo> cards;
    for (std::uint32_t total : {80u, 16384u, 16385u, 30000u, 32736u, 65600u, 130816u, 130830u, 130850u, 130879u,
                                131072u, 131073u, 385184u, 524288u, 524289u, 2097152u, 2097153u, 3862528u,
                                4153344u})
        cards.push_back(MakeCard(total, 0, 16, 32));
    for (std::uint32_t total = 97; total < 4153344u; total += 9973)
        cards.push_back(MakeCard(total, 0, 4, 16));
    cards.push_back(MakeCard(3862528, 40000));
    cards.push_back(MakeCard(4153344, 100000)); // the protected area lifts it past the last capacity row
    for (std::uint32_t total : {4153345u, 4218239u, 4218240u, 7744512u, 8257535u, 8257536u, 15523840u, 16458751u,
                                16458752u, 31116288u, 66945024u, 0xFFFFFFFFu})
        cards.push_back(MakeCard(total, 0, 255, 63));
    return cards;
}

using Sector = std::array<std::uint8_t, 512>;

void Put(Sector& sector, std::size_t at, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i)
        sector[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutBytes(Sector& sector, std::size_t at, const char* bytes, std::size_t count) {
    std::memcpy(sector.data() + at, bytes, count);
}

void PutChs(Sector& sector, std::size_t at, const ChsAddress& chs) {
    Put(sector, at, chs.head, 1);
    Put(sector, at + 1, (chs.sector & 0x3F) | ((chs.cylinder >> 2) & 0xC0), 1);
    Put(sector, at + 2, chs.cylinder, 1);
}

// The sectors of a system area that hold more than zeros, put together here
// from the layout's counts and the records' byte offsets, apart from the
// builders' own rendering.
std::map<std::uint32_t, Sector> ExpectedSectors(const SDFormatLayout& l, const SDCardInfo& card,
                                                std::uint32_t serial) {
    std::map<std::uint32_t, Sector> sectors;
    Sector& mbr = sectors[0];
    PutChs(mbr, 0x1BF, l.start);
    Put(mbr, 0x1C2, l.partitionType, 1);
    PutChs(mbr, 0x1C3, l.end);
    Put(mbr, 0x1C6, l.partitionStart, 4);
    Put(mbr, 0x1CA, l.partitionSize, 4);
    Put(mbr, 0x1FE, 0xAA55, 2);

    const bool fat32 = l.fatBits == 32;
    const bool small = l.partitionSize < 65536;
    Sector& boot = sectors[l.partitionStart];
    PutBytes(boot, 0, "\xE9\xFD\xFFMSDOS5.0", 11);
    Put(boot, 0x0B, 512, 2);
    Put(boot, 0x0D, l.sectorsPerCluster, 1);
    Put(boot, 0x0E, l.reservedSectors, 2);
    Put(boot, 0x10, 2, 1);
    Put(boot, 0x11, fat32 ? 0 : 512, 2);
    Put(boot, 0x13, small ? l.partitionSize : 0, 2);
    Put(boot, 0x15, 0xF8, 1);
    Put(boot, 0x16, fat32 ? 0 : l.sectorsPerFat, 2);
    Put(boot, 0x18, card.sectorsPerTrack, 2);
    Put(boot, 0x1A, card.heads, 2);
    Put(boot, 0x1C, l.partitionStart, 4);
    Put(boot, 0x20, small ? 0 : l.partitionSize, 4);
    const std::size_t extended = fat32 ? 0x40 : 0x24;
    Put(boot, extended, 0x80, 1);
    Put(boot, extended + 2, 0x29, 1);
    Put(boot, extended + 3, serial, 4);
    PutBytes(boot, extended + 7, "NO NAME    ", 11);
    PutBytes(boot, extended + 18, fat32 ? std::string("FAT32\0\0\0", 8).c_str() : l.fatBits == 12 ? "FAT12   " : "FAT16   ",
             8);
    Put(boot, 0x1FE, 0xAA55, 2);
    if (fat32) {
        Put(boot, 0x24, l.sectorsPerFat, 4);
        Put(boot, 0x2C, 2, 4);
        Put(boot, 0x30, 1, 2);
        Put(boot, 0x32, 6, 2);
        Sector& fsInfo = sectors[l.partitionStart + 1];
        PutBytes(fsInfo, 0, "RRaA", 4);
        PutBytes(fsInfo, 0x1E4, "rrAa", 4);
        Put(fsInfo, 0x1E8, 0xFFFFFFFFFFFFFFFF, 8);
        Put(fsInfo, 0x1FE, 0xAA55, 2);
        Put(sectors[l.partitionStart + 2], 0x1FE, 0xAA55, 2);
        for (std::uint32_t i = 0; i < 3; ++i)
            sectors[l.partitionStart + 6 + i] = sectors[l.partitionStart + i];
    }

    for (std::uint32_t copy = 0; copy < 2; ++copy) {
        Sector& fat = sectors[l.partitionStart + l.reservedSectors + copy * l.sectorsPerFat];
        if (fat32) {
            Put(fat, 0, 0x0FFFFFFF0FFFFFF8, 8);
            Put(fat, 8, 0x0FFFFFFF, 4);
        } else {
            Put(fat, 0, l.fatBits == 12 ? 0xFFFFF8 : 0xFFFFFFF8, l.fatBits / 4);
        }
    }
    return sectors;
}

// Chunks whose boundaries fall inside the rendered runs, and the format run's own.
constexpr std::uint32_t kChunkings[] = {64, 5};

TEST(SystemAreaStream, HandsOutTheRecordsOverZeros) {
    constexpr std::uint32_t kSerial = 0x89ABCDEF;
    const Sector zero = {};
    for (const SDCardInfo& card : SweepCards()) {
        SCOPED_TRACE(card.totalSectors);
        FixedSerial serial(kSerial);
        const std::unique_ptr<BuildSDFormat> builder = CreateSDFormatBuilder(card, &serial);
        ASSERT_TRUE(builder->Build());
        const SDFormatLayout& layout = builder->GetLayout();
        const std::map<std::uint32_t, Sector> expected = ExpectedSectors(layout, card, kSerial);
        const std::uint32_t n = layout.ImageSectors();
        for (std::uint32_t chunk : kChunkings) {
            SystemAreaStream stream(*builder, chunk);
            for (std::uint32_t p = 0; p < n; p += chunk) {
                const std::uint32_t count = std::min(chunk, n - p);
                const std::uint8_t* bytes = stream.Sectors(p, count);
                for (std::uint32_t i = 0; i < count; ++i) {
                    const auto found = expected.find(p + i);
                    const Sector& want = found == expected.end() ? zero : found->second;
                    ASSERT_EQ(std::memcmp(bytes + std::size_t(i) * 512, want.data(), 512), 0)
                        << "sector " << p + i << " in chunks of " << chunk;
                }
            }
        }
    }
}

TEST(SystemAreaStream, RefusesMoreThanAChunk) {
    BuildSDFormatFAT16 builder(MakeCard(30000, 0, 4, 16));
    ASSERT_TRUE(builder.Build());
    SystemAreaStream stream(builder, 8);
    EXPECT_THROW(stream.Sectors(0, 9), std::length_error);
}

} // namespace
