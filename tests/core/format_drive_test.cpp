#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "build_sd_format.h"
#include "format_drive.h"
#include "recording_drive.h"
#include "system_area_bytes.h"
#include "test_cards.h"

namespace {

// Records what a progress bar would receive.
class RecordingProgress : public FormatProgress {
public:
    void SetRange(std::uint32_t upper) override { calls.push_back("range " + std::to_string(upper)); }
    void SetPos(std::uint32_t position) override { calls.push_back(std::to_string(position)); }
    std::vector<std::string> calls;
};

using Writes = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

Writes WritesOf(const RecordingDrive& drive, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    Writes out;
    const auto& all = drive.Writes();
    for (std::size_t i = from; i < all.size() && i < to; ++i)
        out.emplace_back(all[i].first, all[i].count);
    return out;
}

// The writes and positions a run makes from start to end in 64-sector chunks.
void ExpectChunks(const Writes& writes, std::uint32_t start, std::uint32_t end) {
    ASSERT_EQ(writes.size(), (end - start + 63) / 64);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const std::uint32_t first = start + 64 * static_cast<std::uint32_t>(i);
        EXPECT_EQ(writes[i].first, first);
        EXPECT_EQ(writes[i].second, std::min<std::uint32_t>(64, end - first));
    }
}

std::vector<std::string> Positions(std::uint32_t start, std::uint32_t end) {
    std::vector<std::string> out;
    for (std::uint64_t p = start; p < end; p += 64)
        out.push_back(std::to_string(p));
    return out;
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(FormatDrive, QuickFormatWritesOnlyTheImage) {
    RecordingDrive drive(MakeCard(3862528, 40000));
    RecordingProgress progress;
    FormatDrive(drive, false, &progress);
    ExpectChunks(WritesOf(drive), 0, 640);
    EXPECT_EQ(progress.calls, Concat({{"range 640", "0"}, Positions(0, 640), {"640"}}));
}

TEST(FormatDrive, FullFormatFillsTheRestInAlignedChunks) {
    RecordingDrive drive(MakeCard(3862528, 40000));
    RecordingProgress progress;
    FormatDrive(drive, true, &progress);
    const auto& writes = drive.Writes();
    ASSERT_EQ(writes.size(), 10u + 60342u);
    ExpectChunks(WritesOf(drive, 0, 10), 0, 640);
    ExpectChunks(WritesOf(drive, 10), 640, 3862528);
    for (std::size_t i = 10; i < writes.size(); ++i)
        ASSERT_TRUE(writes[i].firstByte == 0xFF && writes[i].lastByte == 0xFF) << i;
    EXPECT_EQ(progress.calls, Concat({{"range 3862528", "0"}, Positions(0, 640), {"640"},
                                      Positions(640, 3862528), {"3862528"}}));
}

TEST(FormatDrive, ShortChunksAndTheAlignmentWrite) {
    // n = 96: image writes of 64 and 32, one alignment write of 32 at 96 with
    // no position of its own, then 64-sector fill chunks and a short last one.
    RecordingDrive drive(MakeCard(30000, 0, 4, 16));
    RecordingProgress progress;
    FormatDrive(drive, true, &progress);
    const Writes expectedHead = {{0, 64}, {64, 32}, {96, 32}};
    EXPECT_EQ(WritesOf(drive, 0, 3), expectedHead);
    ExpectChunks(WritesOf(drive, 3), 128, 30000);
    EXPECT_EQ(drive.Writes().back().count, 30000u % 64);
    EXPECT_EQ(progress.calls, Concat({{"range 30000", "0", "0", "64", "96"}, Positions(128, 30000),
                                      {"30000"}}));

    // Every write goes from page-aligned memory, which a drive moves uncopied.
    for (const RecordingDrive::Write& write : drive.Writes())
        ASSERT_TRUE(write.pageAligned) << write.first;

    // Every sector past the image reads 0xFF.
    std::vector<std::uint8_t> sector(512);
    for (std::uint32_t s = 96; s < 30000; ++s) {
        drive.ReadSectors(sector.data(), s, 1);
        ASSERT_EQ(std::vector<std::uint8_t>(512, 0xFF), sector) << s;
    }
}

// FAT32 with 16 KiB clusters: an image of 16,416 sectors, which ends half a
// chunk past a chunk boundary.
TEST(FormatDrive, Fat32SmallClusterImageTakesTheAlignmentWrite) {
    RecordingDrive drive(MakeCard(4153345));
    RecordingProgress progress;
    FormatDrive(drive, true, &progress);
    const std::size_t imageWrites = 16416 / 64 + 1;
    ExpectChunks(WritesOf(drive, 0, imageWrites), 0, 16416);
    const Writes alignment = {{16416, 32}};
    EXPECT_EQ(WritesOf(drive, imageWrites, imageWrites + 1), alignment);
    EXPECT_EQ(drive.Writes()[imageWrites].firstByte, 0xFF);
    ExpectChunks(WritesOf(drive, imageWrites + 1), 16448, 4153345);
    EXPECT_EQ(progress.calls, Concat({{"range 4153345", "0"}, Positions(0, 16416), {"16416"},
                                      Positions(16448, 4153345), {"4153345"}}));
}

TEST(FormatDrive, WithoutProgressTheWritesAreTheSame) {
    for (bool full : {false, true}) {
        RecordingDrive withBar(MakeCard(30000, 0, 4, 16)), without(MakeCard(30000, 0, 4, 16));
        RecordingProgress progress;
        FixedSerial serial(7);
        FormatDrive(withBar, full, &progress, &serial);
        FormatDrive(without, full, nullptr, &serial);
        EXPECT_EQ(WritesOf(withBar), WritesOf(without));
        std::vector<std::uint8_t> a(512), b(512);
        for (std::uint32_t s = 0; s < 96; ++s) {
            withBar.ReadSectors(a.data(), s, 1);
            without.ReadSectors(b.data(), s, 1);
            ASSERT_EQ(a, b) << s;
        }
    }
}

TEST(FormatDrive, ImageLandsOnTheCardAsRendered) {
    FixedSerial serial(0xCAFEF00D);
    RecordingDrive drive(MakeCard(7744512, 0, 128, 63));
    FormatDrive(drive, false, nullptr, &serial);
    BuildSDFormatFAT32 builder(MakeCard(7744512, 0, 128, 63), &serial);
    ASSERT_TRUE(builder.Build());
    const std::vector<std::uint8_t> area = SystemAreaBytes(builder);
    std::vector<std::uint8_t> sector(512);
    for (std::uint32_t s = 0; s < builder.GetLayout().ImageSectors(); ++s) {
        drive.ReadSectors(sector.data(), s, 1);
        ASSERT_EQ(std::memcmp(sector.data(), area.data() + std::size_t(s) * 512, 512), 0) << s;
    }
    ExpectChunks(WritesOf(drive), 0, 24640);
}

TEST(FormatDrive, BuilderChosenByTotalSectors) {
    struct Case {
        std::uint32_t total, fatBits;
    };
    for (const Case& c : {Case{4153344, 16}, Case{4153345, 32}}) {
        RecordingDrive drive(MakeCard(c.total));
        FormatDrive(drive, false, nullptr);
        const std::uint32_t nom = c.fatBits == 32 ? 8192 : 0;
        std::vector<std::uint8_t> mbr(512), boot(512);
        drive.ReadSectors(mbr.data(), 0, 1);
        const std::uint32_t start = mbr[0x1C6] | mbr[0x1C7] << 8 | mbr[0x1C8] << 16;
        if (nom) {
            EXPECT_EQ(start, nom);
        }
        drive.ReadSectors(boot.data(), start, 1);
        const std::string type(reinterpret_cast<const char*>(boot.data()) + (c.fatBits == 32 ? 0x52 : 0x36), 5);
        EXPECT_EQ(type, c.fatBits == 32 ? std::string("FAT32", 5) : std::string("FAT16", 5)) << c.total;
    }
}

TEST(FormatDrive, CardTooSmallForOneClusterIsRefusedBeforeAnyWrite) {
    RecordingDrive drive(MakeCard(79, 0, 2, 16));
    RecordingProgress progress;
    try {
        FormatDrive(drive, true, &progress);
        FAIL() << "no error";
    } catch (const ErrorObject& e) {
        EXPECT_EQ(e.Origin(), kOriginCore);
        EXPECT_EQ(e.Location(), kLocCardTooSmall);
        EXPECT_EQ(e.Code(), kErrGeneral);
    }
    EXPECT_TRUE(drive.Writes().empty());
    EXPECT_TRUE(progress.calls.empty());
}

TEST(FormatDrive, WriteFailureEndsTheRunUnchanged) {
    RecordingDrive drive(MakeCard(30000, 0, 4, 16));
    drive.FailWrite(4);
    try {
        FormatDrive(drive, true, nullptr);
        FAIL() << "no error";
    } catch (const ErrorObject& e) {
        EXPECT_EQ(e.Location(), RecordingDrive::kFailLocation);
        EXPECT_EQ(e.Code(), kErrGeneral);
    }
    EXPECT_EQ(drive.Writes().size(), 4u);
}

} // namespace
