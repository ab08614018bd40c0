// A format stopped by a signal, in process: the drive refuses the write
// that comes after the stop and writes nothing more.
#include <csignal>
#include <cstdint>

#include <gtest/gtest.h>

#include "format_drive.h"
#include "image_file.h"
#include "image_files.h"
#include "interruptible_drive.h"
#include "interruption.h"
#include "medium_drive.h"
#include "sector.h"
#include "temp_folder.h"

namespace {

// FAT12 with a system area of 96 sectors; a full format writes 30,000.
constexpr std::uint32_t kCardSectors = 30000;

SDCardInfo TestCard() {
    SDCardInfo card;
    card.totalSectors = kCardSectors;
    card.bytesPerSector = kSectorBytes;
    card.heads = 4;
    card.sectorsPerTrack = 16;
    return card;
}

// Counts the writes that reach the image and where the last one ended.
class CountingDrive : public MediumDrive {
public:
    using MediumDrive::MediumDrive;

    void WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) override {
        MediumDrive::WriteSectors(buffer, firstSector, count);
        ++m_nWrites;
        m_nEnd = firstSector + count;
    }

    int Writes() const { return m_nWrites; }
    std::uint32_t End() const { return m_nEnd; }

private:
    int m_nWrites = 0;
    std::uint32_t m_nEnd = 0;
};

TEST(InterruptibleDrive, StopsBeforeTheWriteAfterTheSignal) {
    const TempFolder dir;
    const std::string path = dir.File("card.img");
    ResizeFile(path, std::uint64_t(kCardSectors) * kSectorBytes);
    ImageFile file(path, ImageAccess::kWrite);
    CountingDrive image(file, TestCard());
    ASSERT_EQ(image.Lock(), 0);
    constexpr int kWritesBeforeSignal = 5;
    int writesAsked = 0;
    InterruptibleDrive drive(image, [&writesAsked] { return ++writesAsked > kWritesBeforeSignal ? SIGTERM : 0; });
    ASSERT_TRUE(drive.IsLocked());

    try {
        FormatDrive(drive, true, nullptr);
        FAIL() << "the format ran to its end";
    } catch (const Interrupted& stop) {
        EXPECT_EQ(stop.Signal(), SIGTERM);
        EXPECT_EQ(image.Writes(), kWritesBeforeSignal);
        // The writes go upwards from sector 0, so the stop is where the last one ended.
        EXPECT_EQ(stop.Sector(), image.End());
        const Bytes written = ReadFileRange(path, 0, std::size_t(kCardSectors) * kSectorBytes);
        EXPECT_EQ(written[0x1FE], 0x55);
        for (std::size_t at = std::size_t(stop.Sector()) * kSectorBytes; at < written.size(); ++at)
            ASSERT_EQ(written[at], 0) << "written at byte " << at;
    }
}

} // namespace
