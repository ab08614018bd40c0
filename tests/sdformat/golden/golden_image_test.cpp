// Whole system areas, rendered with a fixed serial, against checked-in
// reference dumps. UPDATE_GOLDEN=1 rewrites the references instead.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "build_sd_format.h"
#include "case_name.h"
#include "image_dump.h"
#include "image_files.h"
#include "sector.h"
#include "sdformat_runner.h"
#include "system_area_bytes.h"
#include "temp_folder.h"

namespace {

constexpr std::uint32_t kSerial = 0x12345678;
constexpr const char* kSerialText = "0x12345678";

struct GoldenCase {
    const char* name; // images/<name>.txt
    std::uint32_t sectors;
    std::uint32_t protectedSectors;
    std::uint16_t heads;
    std::uint16_t sectorsPerTrack;
    bool throughCli; // small enough to compare a whole image file sdformat writes
};

const GoldenCase kGoldenCases[] = {
    {"fat12_30000", 30000, 0, 4, 16, true},
    {"fat16_3862528_protected_40000", 3862528, 40000, 128, 63, false},
    {"fat12_mended_130830", 130830, 0, 8, 32, true},
    // FAT16 would hold 4,085 clusters here, which drivers read as either type.
    {"fat12_mended_130850", 130850, 0, 8, 32, true},
    // 32 KiB clusters would be too few for FAT32: 16 KiB ones.
    {"fat32_small_clusters_4153345", 4153345, 0, 128, 63, false},
    {"fat32_7744512", 7744512, 0, 128, 63, false},
    // SDXC cards, exFAT as sdformat gives them: the first, with part of a
    // cluster past the volume, and a typical 512 GB card of the middle class.
    {"exfat_66945025", 66945025, 0, 255, 63, false},
    {"exfat_1000144896", 1000144896, 0, 255, 63, false},
};

void PrintTo(const GoldenCase& c, std::ostream* out) {
    *out << c.name;
}

std::string GoldenPath(const GoldenCase& c) {
    return std::string(GOLDEN_DIR) + "/" + c.name + ".txt";
}

SDCardInfo CardOf(const GoldenCase& c) {
    SDCardInfo card;
    card.totalSectors = c.sectors;
    card.protectedSectors = c.protectedSectors;
    card.heads = c.heads;
    card.sectorsPerTrack = c.sectorsPerTrack;
    card.bytesPerSector = kSectorBytes;
    return card;
}

std::vector<std::string> Comments(const GoldenCase& c, const SDFormatLayout& l) {
    char layout[160];
    std::snprintf(
        layout, sizeof layout,
        "%s: SC %u, BU %u, RSC %u, SF %u, SSA %u, NOM %u, MAX %u, partition size %u, type 0x%02X",
        FileSystemName(l), l.sectorsPerCluster, l.boundaryUnit, l.reservedSectors, l.sectorsPerFat, l.systemArea,
        l.partitionStart, l.maxCluster, l.partitionSize, l.partitionType);
    std::ostringstream card;
    card << "Card of " << c.sectors << " sectors, " << c.protectedSectors << " protected, " << c.heads
         << " heads, " << c.sectorsPerTrack << " sectors per track, serial " << kSerialText;
    return {card.str(), layout};
}

std::optional<ImageBytes> ReadReference(const GoldenCase& c) {
    std::ifstream in(GoldenPath(c));
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return ParseImageDump(text.str());
}

// Every byte, zeros included; the first difference is named as sector+offset.
void ExpectSameImage(const ImageBytes& actual, const ImageBytes& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin());
    if (a == actual.end())
        return;
    const std::size_t at = static_cast<std::size_t>(a - actual.begin());
    ADD_FAILURE() << "first difference at sector " << at / kSectorBytes << "+0x" << std::hex
                  << at % kSectorBytes << ": 0x" << unsigned(*a) << ", reference 0x" << unsigned(*e);
}

class GoldenImageTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenImageTest, RenderedSystemAreaMatchesReference) {
    const GoldenCase& c = GetParam();
    const SDCardInfo card = CardOf(c);
    FixedSerial serial(kSerial);
    const std::unique_ptr<BuildSDFormat> builder = CreateSDFormatBuilder(card, &serial, SdxcFileSystem::kExFat);
    ASSERT_TRUE(builder->Build());
    const ImageBytes image = SystemAreaBytes(*builder);

    const char* update = ::getenv("UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(GoldenPath(c))
            << DumpImage(image, builder->GetLayout(), Comments(c, builder->GetLayout()));
        GTEST_SKIP() << "rewrote " << GoldenPath(c);
    }
    const std::optional<ImageBytes> reference = ReadReference(c);
    ASSERT_TRUE(reference) << "no readable reference " << GoldenPath(c);
    ExpectSameImage(image, *reference);
}

INSTANTIATE_TEST_SUITE_P(Sdformat, GoldenImageTest, ::testing::ValuesIn(kGoldenCases), CaseName());

std::vector<GoldenCase> CliCases() {
    std::vector<GoldenCase> cases;
    std::copy_if(std::begin(kGoldenCases), std::end(kGoldenCases), std::back_inserter(cases),
                 [](const GoldenCase& c) { return c.throughCli; });
    return cases;
}

class GoldenCliTest : public ::testing::TestWithParam<GoldenCase> {};

// The whole file sdformat writes: the reference system area, zeros behind it.
TEST_P(GoldenCliTest, SdformatWritesReferenceImage) {
    const GoldenCase& c = GetParam();
    std::optional<ImageBytes> expected = ReadReference(c);
    ASSERT_TRUE(expected) << "no readable reference " << GoldenPath(c);
    expected->resize(std::size_t(c.sectors) * kSectorBytes, 0);

    const TempFolder dir;
    const std::string image = dir.File("card.img");
    const ProcessResult run =
        RunSdformat({"--sectors", std::to_string(c.sectors), "--protected",
                     std::to_string(c.protectedSectors), "--heads", std::to_string(c.heads), "--spt",
                     std::to_string(c.sectorsPerTrack), "--serial", kSerialText, image});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectSameImage(ReadWholeFile(image), *expected);
}

INSTANTIATE_TEST_SUITE_P(Sdformat, GoldenCliTest, ::testing::ValuesIn(CliCases()), CaseName());

} // namespace
