// The checks after a format's writes, run in process on image files: the
// system area read back, and the image's size.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "cli_error.h"
#include "format_drive.h"
#include "format_plan.h"
#include "image_file.h"
#include "medium_drive.h"
#include "image_files.h"
#include "image_state.h"
#include "sector.h"
#include "system_area_check.h"
#include "temp_folder.h"
#include "write_image.h"

namespace {

// FAT12 with a system area of 96 sectors, the boot sector at 57.
constexpr std::uint32_t kCardSectors = 30000;
constexpr std::uint32_t kSerial = 0x5EC70125;

FormatOptions OptionsFor(const std::string& image, bool full) {
    FormatOptions options;
    options.imagePath = image;
    options.full = full;
    options.serial = kSerial;
    options.heads = 4;
    options.sectorsPerTrack = 16;
    return options;
}

// A zeroed image of the test card, opened and locked as a run opens it.
class LockedImage {
public:
    explicit LockedImage(bool full = false)
        : m_path(Prepared(m_dir.File("card.img"))), m_options(OptionsFor(m_path, full)),
          m_file(m_path, ImageAccess::kWrite), m_plan(PlanFormat(m_options, ReadImageState(m_file))) {}

    const std::string& Path() const { return m_path; }
    const FormatOptions& Options() const { return m_options; }
    ImageFile& File() { return m_file; }
    const FormatPlan& Plan() const { return m_plan; }

private:
    static std::string Prepared(const std::string& path) {
        ResizeFile(path, std::uint64_t(kCardSectors) * kSectorBytes);
        return path;
    }

    TempFolder m_dir;
    std::string m_path;
    FormatOptions m_options;
    ImageFile m_file;
    FormatPlan m_plan;
};

// Stores one byte of one sector other than it was given, as a failing medium might.
class AlteringDrive : public MediumDrive {
public:
    AlteringDrive(ImageFile& file, const SDCardInfo& card, std::optional<std::uint32_t> sector)
        : MediumDrive(file, card), m_sector(sector) {}

    void WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) override {
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        std::vector<std::uint8_t> data(bytes, bytes + std::size_t(count) * kSectorBytes);
        if (m_sector && *m_sector >= firstSector && *m_sector - firstSector < count)
            data[std::size_t(*m_sector - firstSector) * kSectorBytes + 17] ^= 0x01;
        MediumDrive::WriteSectors(data.data(), firstSector, count);
    }

private:
    std::optional<std::uint32_t> m_sector;
};

struct Alteration {
    const char* name;
    std::optional<std::uint32_t> sector; // unset: every write lands as given
};

const Alteration kAlterations[] = {
    {"None", std::nullopt},
    {"PartitionTable", 0},
    {"BootSector", 57},
    {"LastSystemAreaSector", 95},
};

void PrintTo(const Alteration& alteration, std::ostream* out) {
    *out << alteration.name;
}

class ReadBackTest : public ::testing::TestWithParam<Alteration> {};

TEST_P(ReadBackTest, NamesTheFirstSectorThatDiffers) {
    const Alteration& alteration = GetParam();
    LockedImage image;
    ASSERT_EQ(image.Plan().layout.ImageSectors(), 96u);
    AlteringDrive drive(image.File(), image.Plan().card, alteration.sector);
    ASSERT_EQ(drive.Lock(), 0);
    FixedSerial serial(kSerial);
    FormatDrive(drive, false, nullptr, &serial);

    if (!alteration.sector) {
        EXPECT_NO_THROW(VerifySystemArea(drive, image.Plan(), kSerial, image.Path()));
        return;
    }
    try {
        VerifySystemArea(drive, image.Plan(), kSerial, image.Path());
        FAIL() << "no difference found";
    } catch (const CliError& error) {
        const std::string expected =
            "sector " + std::to_string(*alteration.sector) + " reads back different";
        EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(WriteImage, ReadBackTest, ::testing::ValuesIn(kAlterations), CaseName());

// Sets the image's size behind the run's back once the format reaches a sector.
class ResizingProgress : public FormatProgress {
public:
    ResizingProgress(const std::string& path, std::uint32_t atSector, std::uint64_t bytes)
        : m_path(path), m_nAtSector(atSector), m_nBytes(bytes) {}

    void SetRange(std::uint32_t) override {}
    void SetPos(std::uint32_t position) override {
        if (m_bDone || position < m_nAtSector)
            return;
        ResizeFile(m_path, m_nBytes);
        m_bDone = true;
    }

private:
    std::string m_path;
    std::uint32_t m_nAtSector;
    std::uint64_t m_nBytes;
    bool m_bDone = false;
};

struct SizeChange {
    const char* name;
    bool full;
    std::uint32_t atSector;
    std::uint64_t bytes;
    const char* message;
};

const SizeChange kSizeChanges[] = {
    // The writes after sector 64 grow the file again to the end of the system area.
    {"TruncatedDuringQuickFormat", false, 64, 0,
     "changed size during the format, from 15360000 to 49152 bytes"},
    {"GrownDuringQuickFormat", false, 64, 15360512, "from 15360000 to 15360512 bytes"},
    // The fill grows it back to the card's size; the system area it lost reads back as zeros.
    {"TruncatedDuringFullFormat", true, 1000, 0, "sector 0 reads back different"},
};

void PrintTo(const SizeChange& change, std::ostream* out) {
    *out << change.name;
}

class SizeChangeTest : public ::testing::TestWithParam<SizeChange> {};

TEST_P(SizeChangeTest, FailsTheRun) {
    const SizeChange& change = GetParam();
    LockedImage image(change.full);
    ResizingProgress progress(image.Path(), change.atSector, change.bytes);
    try {
        WriteImage(image.File(), image.Options(), image.Plan(), &progress);
        FAIL() << "the run succeeded";
    } catch (const CliError& error) {
        EXPECT_NE(std::string(error.what()).find(change.message), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(WriteImage, SizeChangeTest, ::testing::ValuesIn(kSizeChanges), CaseName());

TEST(WriteImage, ReturnsTheSerialOfAnImageThatReadsBack) {
    LockedImage image;
    EXPECT_EQ(WriteImage(image.File(), image.Options(), image.Plan(), nullptr), kSerial);
    const Bytes boot = ReadFileRange(image.Path(), 57 * kSectorBytes + 0x27, 4);
    EXPECT_EQ(boot, (Bytes{0x25, 0x01, 0xC7, 0x5E}));
}

} // namespace
