// sdformat run as a process on image files in a temporary folder.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "flat_json.h"
#include "image_files.h"
#include "le_bytes.h"
#include "sdformat_runner.h"
#include "temp_folder.h"
#include "unique_fd.h"

namespace {

constexpr std::uint64_t kSector = 512;
// A card small enough to fill with random bytes, large enough to format.
constexpr std::uint32_t kSmallCardSectors = 2048;

// Sector 0 of bytes becomes a partition table of one entry.
void PutPartitionTable(Bytes& bytes, std::uint8_t status, std::uint8_t type) {
    std::fill(bytes.begin() + 0x1BE, bytes.begin() + 0x1FE, 0);
    bytes[0x1BE] = status;
    bytes[0x1BE + 4] = type;
    bytes[0x1FE] = 0x55;
    bytes[0x1FF] = 0xAA;
}

// Random bytes behind a partition table: a card image every byte of which a
// format would change.
Bytes CardBytes(std::uint32_t sectors, unsigned seed) {
    Bytes bytes = RandomBytes(sectors * kSector, seed);
    PutPartitionTable(bytes, 0x00, 0x06);
    return bytes;
}

// A boot sector a FAT driver would take, at the start of zeros.
Bytes FatBootSectorBytes() {
    Bytes bytes(kSmallCardSectors * kSector);
    const std::uint8_t jump[] = {0xEB, 0x3C, 0x90};
    std::copy(std::begin(jump), std::end(jump), bytes.begin());
    PutLE16(&bytes[0x0B], 512);
    bytes[0x0D] = 4; // sectors per cluster
    PutLE16(&bytes[0x0E], 1);
    bytes[0x10] = 2; // FATs
    bytes[0x1FE] = 0x55;
    bytes[0x1FF] = 0xAA;
    return bytes;
}

// A tar archive of one text file: a header block, then the text.
Bytes TarArchiveBytes() {
    Bytes bytes(kSmallCardSectors * kSector);
    const auto put = [&bytes](std::size_t at, const std::string& text) {
        std::copy(text.begin(), text.end(), bytes.begin() + at);
    };
    put(0, "notes/card.txt");
    put(100, "0000644");
    put(124, "03777000");
    put(257, std::string("ustar\0" "00", 8));
    for (std::size_t at = kSector; at + 64 <= bytes.size(); at += 64)
        put(at, "the notes of a card, kept in a tar archive, line after line....\n");
    return bytes;
}

Bytes TextBytes(std::size_t size) {
    const std::string line = "Some notes that are not a card image.\n";
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(line[i % line.size()]);
    return bytes;
}

// What stands at the image path before the run.
enum class Setup {
    kNothing,
    kSmallCard,  // random bytes behind a partition table
    kLockedCard, // the same, locked by another formatter
    kOddSize,    // zeros, not a whole number of sectors
    kEmpty,
    kTooManySectors, // 2^32 sectors, sparse
    kTinyCard,       // 79 sectors, too small for one cluster
    kDirectory,
    kFifo,
    kZeroed,
    kFormatted, // formatted by sdformat before
    kPartitionTableOnly,
    kFatBootSectorOnly,
    kShortZeros, // less than one sector, all zero
    kTarArchive,
    kTextFile,           // shorter than a sector
    kBadPartitionStatus, // boot signature, a status byte neither 0x00 nor 0x80
    kNoPartitionInUse,   // boot signature, no entry with a type
};

void Prepare(Setup setup, const std::string& path) {
    switch (setup) {
    case Setup::kNothing:
        break;
    case Setup::kSmallCard:
    case Setup::kLockedCard:
        WriteFile(path, CardBytes(kSmallCardSectors, 1));
        break;
    case Setup::kOddSize:
        WriteFile(path, Bytes(1000));
        break;
    case Setup::kEmpty:
        WriteFile(path, {});
        break;
    case Setup::kTooManySectors:
        ResizeFile(path, (std::uint64_t(1) << 32) * kSector);
        break;
    case Setup::kTinyCard:
        WriteFile(path, CardBytes(79, 4));
        break;
    case Setup::kDirectory:
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        break;
    case Setup::kFifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        break;
    case Setup::kZeroed:
        WriteFile(path, Bytes(kSmallCardSectors * kSector));
        break;
    case Setup::kFormatted: {
        const ProcessResult run = RunSdformat({"--sectors", std::to_string(kSmallCardSectors), path});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        break;
    }
    case Setup::kPartitionTableOnly: {
        Bytes bytes(kSmallCardSectors * kSector);
        PutPartitionTable(bytes, 0x80, 0x01);
        WriteFile(path, bytes);
        break;
    }
    case Setup::kFatBootSectorOnly:
        WriteFile(path, FatBootSectorBytes());
        break;
    case Setup::kShortZeros:
        WriteFile(path, Bytes(100));
        break;
    case Setup::kTarArchive:
        WriteFile(path, TarArchiveBytes());
        break;
    case Setup::kTextFile:
        WriteFile(path, TextBytes(300));
        break;
    case Setup::kBadPartitionStatus: {
        Bytes bytes = CardBytes(kSmallCardSectors, 5);
        bytes[0x1BE] = 0x37;
        WriteFile(path, bytes);
        break;
    }
    case Setup::kNoPartitionInUse: {
        Bytes bytes = CardBytes(kSmallCardSectors, 6);
        bytes[0x1BE + 4] = 0;
        WriteFile(path, bytes);
        break;
    }
    }
}

// The arguments with "IMAGE" standing for the image path.
std::vector<std::string> WithImage(const std::vector<std::string>& args, const std::string& image) {
    return WithPath(args, "IMAGE", image);
}

// Holds the lock another formatter would hold on an image.
UniqueFd LockAsOtherFormatter(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    EXPECT_TRUE(fd.IsValid());
    EXPECT_EQ(::flock(fd.Get(), LOCK_EX | LOCK_NB), 0);
    return fd;
}

struct BadInput {
    const char* name;
    Setup setup;
    std::vector<std::string> args; // "IMAGE" stands for the image path
    const char* message;           // a part of the one error line
    const char* fileName = "card.img";
};

const BadInput kBadInputs[] = {
    {"MissingFile", Setup::kNothing, {"IMAGE"}, "No such file"},
    {"MissingFolder", Setup::kNothing, {"--sectors", "2048", "IMAGE"}, "cannot create", "none/card.img"},
    {"Directory", Setup::kDirectory, {"IMAGE"}, "not a regular file"},
    {"DirectoryToResize", Setup::kDirectory, {"--sectors", "2048", "IMAGE"}, "not a regular file"},
    {"Fifo", Setup::kFifo, {"IMAGE"}, "not a regular file"},
    {"FifoToResize", Setup::kFifo, {"--sectors", "2048", "IMAGE"}, "not a regular file"},
    {"OddSize", Setup::kOddSize, {"IMAGE"}, "not a whole number of 512-byte sectors"},
    {"EmptyFile", Setup::kEmpty, {"IMAGE"}, "empty"},
    {"TooManySectors", Setup::kTooManySectors, {"IMAGE"}, "more than 4294967295 sectors"},
    {"TinyCard", Setup::kTinyCard, {"IMAGE"}, "too small for a file system"},
    {"TinyCardToCreate", Setup::kNothing, {"--sectors", "79", "IMAGE"}, "too small"},
    {"TinyCardToResize", Setup::kSmallCard, {"--sectors", "79", "IMAGE"}, "too small"},
    {"ZeroSectors", Setup::kNothing, {"--sectors", "0", "IMAGE"}, "--sectors"},
    {"SectorsBeyond32Bits", Setup::kSmallCard, {"--sectors", "4294967296", "IMAGE"}, "--sectors"},
    {"SectorsNotANumber", Setup::kSmallCard, {"--sectors", "12x", "IMAGE"}, "--sectors"},
    {"SectorsNegative", Setup::kNothing, {"--sectors", "-5", "IMAGE"}, "--sectors"},
    {"SectorsWithoutValue", Setup::kSmallCard, {"IMAGE", "--sectors"}, "needs a value"},
    {"ZeroHeads", Setup::kSmallCard, {"--heads", "0", "IMAGE"}, "--heads"},
    {"TooManyHeads", Setup::kSmallCard, {"--heads", "256", "IMAGE"}, "--heads"},
    {"ZeroSectorsPerTrack", Setup::kSmallCard, {"--spt", "0", "IMAGE"}, "--spt"},
    {"TooManySectorsPerTrack", Setup::kSmallCard, {"--spt=64", "IMAGE"}, "--spt"},
    {"ProtectedNotANumber", Setup::kSmallCard, {"--protected", "many", "IMAGE"}, "--protected"},
    {"SerialBeyond32Bits", Setup::kSmallCard, {"--serial", "0x1FFFFFFFF", "IMAGE"}, "--serial"},
    {"SerialNotHex", Setup::kSmallCard, {"--serial", "0xCAFEZZ", "IMAGE"}, "--serial"},
    {"UnknownOption", Setup::kSmallCard, {"--quick", "IMAGE"}, "unknown option"},
    {"FlagWithValue", Setup::kSmallCard, {"--full=yes", "IMAGE"}, "takes no value"},
    {"NoImage", Setup::kSmallCard, {"--full"}, "no image"},
    {"TwoImages", Setup::kSmallCard, {"IMAGE", "IMAGE"}, "more than one"},
    {"Locked", Setup::kLockedCard, {"IMAGE"}, "locked"},
    {"LockedToResize", Setup::kLockedCard, {"--sectors", "4096", "IMAGE"}, "locked"},
    {"LockedFull", Setup::kLockedCard, {"--full", "IMAGE"}, "locked"},
    {"NewlineInName", Setup::kNothing, {"IMAGE"}, "No such file", "two\nlines.img"},
    {"TarArchive", Setup::kTarArchive, {"IMAGE"},
     "holds data that is neither a partition table nor a FAT boot sector (--force formats it anyway)"},
    {"TarArchiveToResize", Setup::kTarArchive, {"--sectors", "4096", "IMAGE"}, "neither"},
    {"TarArchiveDryRun", Setup::kTarArchive, {"--dry-run", "IMAGE"}, "neither"},
    {"TextFile", Setup::kTextFile, {"IMAGE"}, "neither"},
    {"TextFileToResize", Setup::kTextFile, {"--sectors", "2048", "IMAGE"}, "--force"},
    {"BadPartitionStatus", Setup::kBadPartitionStatus, {"IMAGE"},
     "has a boot signature but neither a valid partition table nor a FAT boot sector"},
    {"NoPartitionInUse", Setup::kNoPartitionInUse, {"IMAGE"}, "boot signature but"},
    {"ProtectedBeyond32Bits", Setup::kSmallCard, {"--protected", "4294965248", "IMAGE"},
     "--protected 4294965248 with 2048 user sectors makes a card of more than 4294967295 sectors"},
    {"ProtectedBeyond32BitsToCreate", Setup::kNothing,
     {"--sectors", "4294967295", "--protected", "1", "IMAGE"}, "more than 4294967295 sectors"},
};

void PrintTo(const BadInput& input, std::ostream* out) {
    *out << input.name;
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, FailsWithOneLineAndLeavesTheFileAsItWas) {
    const BadInput& input = GetParam();
    const TempFolder dir;
    const std::string image = dir.File(input.fileName);
    Prepare(input.setup, image);
    const UniqueFd lock = input.setup == Setup::kLockedCard ? LockAsOtherFormatter(image) : UniqueFd();
    const FileState before = SnapshotFile(image);

    const ProcessResult run = RunSdformat(WithImage(input.args, image));

    EXPECT_GT(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find(input.message), std::string::npos) << run.err;
    EXPECT_TRUE(SnapshotFile(image) == before);
}

INSTANTIATE_TEST_SUITE_P(Sdformat, BadInputTest, ::testing::ValuesIn(kBadInputs), CaseName());

// A layout the dry run must print; zero heads and sectors per track ask for the default geometry.
struct KnownLayout {
    const char* name;
    std::uint32_t sectors;
    std::uint32_t protectedSectors;
    std::uint16_t heads;
    std::uint16_t sectorsPerTrack;
    std::vector<std::pair<const char*, std::uint64_t>> expected;
};

const KnownLayout kKnownLayouts[] = {
    {"Fat12", 30000, 0, 4, 16,
     {{"fat_bits", 12}, {"sc", 32}, {"bu", 32}, {"rsc", 1}, {"sf", 3}, {"ssa", 39}, {"nom", 57},
      {"max", 935}, {"partition_size", 29943}, {"partition_type", 0x01}, {"image_sectors", 96}}},
    {"Fat16Protected", 3862528, 40000, 128, 63,
     {{"fat_bits", 16}, {"sc", 64}, {"bu", 128}, {"rsc", 1}, {"sf", 236}, {"ssa", 505}, {"nom", 135},
      {"max", 60343}, {"partition_size", 3862393}, {"partition_type", 0x06}, {"image_sectors", 640},
      {"start_head", 2}, {"start_sector", 10}, {"start_cylinder", 0},
      {"end_head", 0x7D}, {"end_sector", 0x3D}, {"end_cylinder", 0x1DE}}},
    {"Fat32", 7744512, 0, 128, 63,
     {{"fat_bits", 32}, {"sc", 64}, {"bu", 8192}, {"rsc", 14498}, {"sf", 943}, {"ssa", 16384},
      {"nom", 8192}, {"max", 120625}, {"partition_size", 7736320}, {"partition_type", 0x0B},
      {"image_sectors", 24640}, {"start_head", 2}, {"start_sector", 3}, {"start_cylinder", 1},
      {"end_head", 0x30}, {"end_sector", 0x30}, {"end_cylinder", 0x3C0}}},
    {"SmallestFat32", 4153345, 0, 0, 0,
     {{"fat_bits", 32}, {"sc", 32}, {"rsc", 6170}, {"sf", 1011}, {"ssa", 8192}, {"max", 129281},
      {"partition_size", 4145153}, {"partition_type", 0x0B}, {"image_sectors", 16416},
      {"heads", 128}, {"sectors_per_track", 63}}},
    {"LargestFat16", 4153344, 0, 0, 0,
     {{"fat_bits", 16}, {"sc", 64}, {"heads", 128}, {"sectors_per_track", 63}}},
    {"DefaultGeometrySmall", 30000, 0, 0, 0, {{"heads", 2}, {"sectors_per_track", 32}}},
    {"DefaultGeometryCountsProtected", 32768, 1, 0, 0, {{"heads", 4}, {"sectors_per_track", 32}}},
    {"DefaultGeometryLargeFat32", 15523840, 0, 0, 0,
     {{"fat_bits", 32}, {"heads", 255}, {"sectors_per_track", 63}}},
    {"LargestSdhcFat32", 66945024, 0, 0, 0,
     {{"fat_bits", 32}, {"sc", 64}, {"nom", 8192}, {"partition_type", 0x0C}}},
    // SDXC cards: exFAT, the partition and the heap on the boundary unit.
    {"FirstSdxcExFat", 66945025, 0, 0, 0,
     {{"sc", 256}, {"bu", 32768}, {"nom", 32768}, {"fat_offset", 16384}, {"fat_length", 16384},
      {"cluster_heap_offset", 32768}, {"cluster_count", 261248}, {"volume_length", 66912256},
      {"partition_size", 66912257}, {"partition_type", 0x07}, {"number_of_fats", 1}, {"image_sectors", 66304},
      {"heads", 255}, {"sectors_per_track", 63}}},
    {"ExFat512GB", 1000144896, 0, 0, 0,
     {{"sc", 512}, {"bu", 65536}, {"nom", 65536}, {"fat_offset", 32768}, {"fat_length", 32768},
      {"cluster_heap_offset", 65536}, {"cluster_count", 1953152}, {"volume_length", 1000079360},
      {"partition_size", 1000079360}, {"partition_type", 0x07}, {"image_sectors", 132608},
      {"start_head", 20}, {"start_sector", 17}, {"start_cylinder", 4}}},
};

void PrintTo(const KnownLayout& layout, std::ostream* out) {
    *out << layout.name;
}

class KnownLayoutTest : public ::testing::TestWithParam<KnownLayout> {};

std::vector<std::string> LayoutArgs(const KnownLayout& layout, const std::string& image) {
    std::vector<std::string> args{"--dry-run",   "--json",
                                  "--sectors",   std::to_string(layout.sectors),
                                  "--protected", std::to_string(layout.protectedSectors)};
    if (layout.heads != 0)
        args.insert(args.end(), {"--heads", std::to_string(layout.heads), "--spt",
                                 std::to_string(layout.sectorsPerTrack)});
    args.push_back(image);
    return args;
}

TEST_P(KnownLayoutTest, DryRunPrintsItAndCreatesNothing) {
    const KnownLayout& layout = GetParam();
    const TempFolder dir;
    const std::string image = dir.File("card.img");
    const ProcessResult run = RunSdformat(LayoutArgs(layout, image));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    FlatJson json;
    ASSERT_TRUE(json.Parse(run.out)) << run.out;
    EXPECT_EQ(json.Number("total_sectors"), layout.sectors);
    EXPECT_EQ(json.Number("protected_sectors"), layout.protectedSectors);
    for (const auto& [key, value] : layout.expected)
        EXPECT_EQ(json.Number(key), value) << key;
    EXPECT_EQ(json.Number("clusters"), json.Number("max") - 1);
    EXPECT_FALSE(json.Bool("written"));
    EXPECT_FALSE(SnapshotFile(image).exists);
}

INSTANTIATE_TEST_SUITE_P(Sdformat, KnownLayoutTest, ::testing::ValuesIn(kKnownLayouts), CaseName());

// Where neither FAT type fits the whole card: the largest FAT12 volume, ending early.
TEST(Sdformat, MendedFat12PartitionEndsAfterItsLastCluster) {
    for (const std::uint32_t sectors : {130816u, 130830u, 130847u}) {
        SCOPED_TRACE(sectors);
        const FlatJson json = DryRunLayout(sectors);
        EXPECT_EQ(json.Number("fat_bits"), 12u);
        EXPECT_EQ(json.Number("clusters"), 4084u);
        EXPECT_EQ(json.Number("max"), 4085u);
        const std::uint64_t size = json.Number("partition_size");
        EXPECT_EQ(size, json.Number("ssa") + 4085 * json.Number("sc") - 1);
        EXPECT_LT(json.Number("nom") + size, sectors);

        const std::uint64_t last = json.Number("nom") + size - 1;
        const std::uint64_t spt = json.Number("sectors_per_track");
        const std::uint64_t perCylinder = json.Number("heads") * spt;
        EXPECT_EQ(json.Number("end_cylinder"), last / perCylinder);
        EXPECT_EQ(json.Number("end_head"), last % perCylinder / spt);
        EXPECT_EQ(json.Number("end_sector"), last % spt + 1);
    }
}

TEST(Sdformat, DryRunLeavesAnExistingImageAsItWas) {
    const TempFolder dir;
    const std::string image = dir.File("card.img");
    Prepare(Setup::kSmallCard, image);
    const FileState before = SnapshotFile(image);
    for (const char* mode : {"--full", "--json"}) {
        const ProcessResult run = RunSdformat({"--dry-run", mode, "--sectors", "4096", image});
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
    EXPECT_TRUE(SnapshotFile(image) == before);
}

TEST(Sdformat, SectorsCreatesASparseImageOrResizesOne) {
    const TempFolder dir;
    const std::string image = dir.File("card.img");
    ASSERT_EQ(RunSdformat({"--sectors", "2097152", image}).exitCode, 0);
    FileState state = SnapshotFile(image);
    EXPECT_EQ(state.size, 2097152 * kSector);
    EXPECT_LT(state.allocatedBytes, state.size / 100);

    for (const std::uint32_t sectors : {30000u, 65536u}) {
        ASSERT_EQ(RunSdformat({"--sectors", std::to_string(sectors), image}).exitCode, 0);
        EXPECT_EQ(SnapshotFile(image).size, sectors * kSector);
    }
}

// Quick writes the system area only; full also fills the rest with 0xFF.
TEST(Sdformat, FullFillsBehindTheSystemAreaAndQuickLeavesIt) {
    const TempFolder dir;
    const std::string quick = dir.File("quick.img");
    const std::string full = dir.File("full.img");
    Prepare(Setup::kSmallCard, quick);
    Prepare(Setup::kSmallCard, full);
    const Bytes original = ReadWholeFile(quick);

    const ProcessResult quickRun = RunSdformat({"--json", "--serial", "0x0BADCAFE", quick});
    const ProcessResult fullRun = RunSdformat({"--json", "--full", "--serial", "0x0BADCAFE", full});
    ASSERT_EQ(quickRun.exitCode, 0) << quickRun.err;
    ASSERT_EQ(fullRun.exitCode, 0) << fullRun.err;
    FlatJson json;
    ASSERT_TRUE(json.Parse(quickRun.out));
    EXPECT_EQ(json.Text("mode"), "quick");
    const std::size_t systemBytes = json.Number("image_sectors") * kSector;
    ASSERT_LT(systemBytes, original.size());

    const Bytes quickBytes = ReadWholeFile(quick);
    const Bytes fullBytes = ReadWholeFile(full);
    ASSERT_EQ(quickBytes.size(), original.size());
    ASSERT_EQ(fullBytes.size(), original.size());
    EXPECT_TRUE(std::equal(quickBytes.begin(), quickBytes.begin() + systemBytes, fullBytes.begin()));
    EXPECT_TRUE(
        std::equal(quickBytes.begin() + systemBytes, quickBytes.end(), original.begin() + systemBytes));
    EXPECT_TRUE(std::all_of(fullBytes.begin() + systemBytes, fullBytes.end(),
                            [](std::uint8_t b) { return b == 0xFF; }));
}

TEST(Sdformat, FixedSerialMakesRunsByteIdentical) {
    const TempFolder dir;
    std::vector<Bytes> images;
    for (const char* name : {"first.img", "second.img"}) {
        const ProcessResult run =
            RunSdformat({"--json", "--sectors", "30000", "--serial", "0xCAFEF00D", dir.File(name)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        FlatJson json;
        ASSERT_TRUE(json.Parse(run.out)) << run.out;
        EXPECT_TRUE(json.Bool("written"));
        EXPECT_EQ(json.Text("serial"), "0xCAFEF00D");
        images.push_back(ReadWholeFile(dir.File(name)));

        const std::size_t serialAt = json.Number("nom") * kSector + 0x27;
        EXPECT_EQ(Bytes(images.back().begin() + serialAt, images.back().begin() + serialAt + 4),
                  (Bytes{0x0D, 0xF0, 0xFE, 0xCA}));
    }
    EXPECT_TRUE(images[0] == images[1]);
}

TEST(Sdformat, SummaryTellsTypeClusterPartitionAndWhatWasWritten) {
    const TempFolder dir;
    const ProcessResult run = RunSdformat(
        {"--sectors", "30000", "--heads", "4", "--spt", "16", "--full", dir.File("card.img")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* part :
         {"FAT12", "934 clusters of 16.0 KiB", "sectors 57 to 29999 (29943 sectors)", "type 0x01",
          "full format", "sectors 0 to 95", "0xFF in sectors 96 to 29999"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << " in\n" << run.out;
}

// What --exfat and --fat32 get on each side of the SDXC line; a refused
// choice leaves no image behind.
TEST(Sdformat, FileSystemOptionsOnEachSideOfTheSdxcLine) {
    struct Case {
        const char* option; // null: none
        std::uint32_t sectors;
        int exitCode;
        const char* expected; // the file system, or what the message says
    };
    const Case cases[] = {
        {nullptr, 124735488, 0, "exFAT"},
        {"--exfat", 124735488, 0, "exFAT"},
        {"--fat32", 124735488, 0, "FAT32"},
        {"--fat32", 66945024, 0, "FAT32"},
        {nullptr, 66945024, 0, "FAT32"},
        {"--exfat", 66945024, 1,
         "--exfat: a card of 66945024 sectors is no SDXC card; the SD rules give cards of up to 66945024 sectors FAT"},
        {"--fat32", 4153344, 1, "--fat32: a card of 4153344 sectors gets FAT12 or FAT16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option ? c.option : "no option") + " " + std::to_string(c.sectors));
        const TempFolder dir;
        const std::string image = dir.File("card.img");
        std::vector<std::string> args{"--json", "--sectors", std::to_string(c.sectors), image};
        if (c.option)
            args.insert(args.begin(), c.option);
        const ProcessResult run = RunSdformat(args);
        ASSERT_EQ(run.exitCode, c.exitCode) << run.err;
        if (c.exitCode != 0) {
            EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
            EXPECT_TRUE(IsOneLine(run.err)) << run.err;
            EXPECT_FALSE(SnapshotFile(image).exists);
            continue;
        }
        FlatJson json;
        ASSERT_TRUE(json.Parse(run.out)) << run.out;
        EXPECT_EQ(json.Text("file_system"), c.expected);
        EXPECT_EQ(ReadPartitionEntry(image).start, json.Number("nom"));
    }
    const ProcessResult both = RunSdformat({"--exfat", "--fat32", "--dry-run", "card.img"});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("--exfat and --fat32 exclude each other"), std::string::npos) << both.err;
}

TEST(Sdformat, SummaryNamesExFat) {
    const TempFolder dir;
    const ProcessResult run = RunSdformat({"--dry-run", "--sectors", "124735488", dir.File("card.img")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* part : {"volume:    exFAT, 486992 clusters of 128.0 KiB (256 sectors)",
                             "sectors 32768 to 124735487 (124702720 sectors), type 0x07", "sectors 0 to 66303"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << " in\n" << run.out;
}

TEST(Sdformat, HelpPrintsUsage) {
    const ProcessResult run = RunSdformat({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("Usage: sdformat", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
}

// A pseudo-terminal for stderr; the test keeps both ends open so that
// nothing is lost when the child exits.
class PseudoTerminal {
public:
    PseudoTerminal() : m_master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (m_master.IsValid() && ::grantpt(m_master.Get()) == 0 && ::unlockpt(m_master.Get()) == 0)
            m_slave.Reset(::open(::ptsname(m_master.Get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
    }
    bool IsValid() const { return m_slave.IsValid(); }
    int Slave() const { return m_slave.Get(); }
    std::string ReadAvailable() const {
        std::string text;
        const int flags = ::fcntl(m_master.Get(), F_GETFL);
        ::fcntl(m_master.Get(), F_SETFL, flags | O_NONBLOCK);
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_master.Get(), buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    UniqueFd m_master;
    UniqueFd m_slave;
};

TEST(Sdformat, FullFormatShowsProgressOnlyOnATerminal) {
    const TempFolder dir;
    const std::string image = dir.File("card.img");
    const ProcessResult piped = RunSdformat({"--full", "--sectors", "200000", image});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.err, "");

    const PseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsValid());
    const ProcessResult shown = RunSdformat({"--full", image}, terminal.Slave());
    ASSERT_EQ(shown.exitCode, 0);
    const std::string progress = terminal.ReadAvailable();
    EXPECT_NE(progress.find('\r'), std::string::npos) << progress;
    EXPECT_NE(progress.find("100%"), std::string::npos) << progress;
    EXPECT_EQ(progress.back(), '\n') << progress;
}

// Files a run formats: card images as they are, anything else with --force.
struct Formattable {
    const char* name;
    Setup setup;
    std::vector<std::string> args;
};

const Formattable kFormattables[] = {
    {"Zeroed", Setup::kZeroed, {"IMAGE"}},
    {"FormattedBefore", Setup::kFormatted, {"IMAGE"}},
    {"PartitionTableOnly", Setup::kPartitionTableOnly, {"IMAGE"}},
    {"FatBootSectorOnly", Setup::kFatBootSectorOnly, {"IMAGE"}},
    {"ShortZerosResized", Setup::kShortZeros, {"--sectors", "2048", "IMAGE"}},
    {"ForcedTarArchive", Setup::kTarArchive, {"--force", "IMAGE"}},
    {"ForcedTextFileResized", Setup::kTextFile, {"--force", "--sectors", "2048", "IMAGE"}},
    {"ForcedBadPartitionStatus", Setup::kBadPartitionStatus, {"--force", "IMAGE"}},
};

void PrintTo(const Formattable& input, std::ostream* out) {
    *out << input.name;
}

class FormattableTest : public ::testing::TestWithParam<Formattable> {};

TEST_P(FormattableTest, IsFormattedToItsSize) {
    const Formattable& input = GetParam();
    const TempFolder dir;
    const std::string image = dir.File("card.img");
    Prepare(input.setup, image);
    std::vector<std::string> args = WithImage(input.args, image);
    args.insert(args.begin(), "--json");
    const ProcessResult run = RunSdformat(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    FlatJson json;
    ASSERT_TRUE(json.Parse(run.out)) << run.out;
    EXPECT_TRUE(json.Bool("written"));
    EXPECT_EQ(SnapshotFile(image).size, kSmallCardSectors * kSector);
    const PartitionEntry partition = ReadPartitionEntry(image);
    EXPECT_EQ(partition.start, json.Number("nom"));
    EXPECT_EQ(partition.sectors, json.Number("partition_size"));
}

INSTANTIATE_TEST_SUITE_P(Sdformat, FormattableTest, ::testing::ValuesIn(kFormattables), CaseName());

// The card's total may reach the largest 32-bit count, not pass it.
TEST(Sdformat, ProtectedAreaMayFillTheCardToTheLargestCount) {
    const TempFolder dir;
    const std::uint32_t sectors = 4153345;
    for (const auto& [protectedSectors, exitCode] :
         {std::pair<std::uint32_t, int>{UINT32_MAX - sectors, 0}, {UINT32_MAX - sectors + 1, 1}}) {
        const ProcessResult run =
            RunSdformat({"--dry-run", "--sectors", std::to_string(sectors), "--protected",
                         std::to_string(protectedSectors), dir.File("card.img")});
        EXPECT_EQ(run.exitCode, exitCode) << protectedSectors << ": " << run.err;
    }
}

// Runs started together on one image, again and again: each formats it whole
// or is refused as locked, and the partition always matches the file's size.
TEST(Sdformat, RunsStartedTogetherLeaveAPartitionThatFitsTheFile) {
    const std::vector<std::vector<std::string>> runs = {
        {"--sectors", "4096", "IMAGE"}, {"--sectors", "8192", "IMAGE"}, {"IMAGE"}};
    std::map<std::uint64_t, PartitionEntry> expected;
    for (const std::uint32_t sectors : {kSmallCardSectors, 4096u, 8192u}) {
        const FlatJson json = DryRunLayout(sectors);
        expected[sectors] = {json.Number("nom"), json.Number("partition_size")};
    }
    const TempFolder dir;
    const std::string image = dir.File("card.img");
    Prepare(Setup::kZeroed, image);

    constexpr int kRounds = 100;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        std::vector<ProcessResult> results(runs.size());
        std::vector<std::thread> children;
        for (std::size_t i = 0; i < runs.size(); ++i)
            children.emplace_back([&, i] { results[i] = RunSdformat(WithImage(runs[i], image)); });
        for (std::thread& child : children)
            child.join();

        int formatted = 0;
        for (const ProcessResult& result : results) {
            if (result.exitCode == 0) {
                ++formatted;
                continue;
            }
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_NE(result.err.find("image is locked by another formatter"), std::string::npos)
                << result.err;
        }
        EXPECT_GE(formatted, 1);
        const std::uint64_t sectors = SnapshotFile(image).size / kSector;
        ASSERT_EQ(expected.count(sectors), 1u) << sectors;
        const PartitionEntry partition = ReadPartitionEntry(image);
        EXPECT_EQ(partition.start, expected[sectors].start) << sectors;
        EXPECT_EQ(partition.sectors, expected[sectors].sectors) << sectors;
    }
}

// Lowers this process's file-size limit for as long as it lives; a child
// started meanwhile inherits it, and its writes past it fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes) {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &m_saved), 0);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};

// A run that fails once it has begun to write, or when its output cannot be written.
struct FailingRun {
    const char* name;
    Setup setup;
    std::vector<std::string> args;
    std::uint32_t fileSizeLimitSectors; // 0: no limit
    bool outputToFullDevice;            // stdout is /dev/full
    const char* message;
    bool imageAfter; // else no image stands at the path afterwards
};

const FailingRun kFailingRuns[] = {
    {"ReportLostRemovesTheCreatedImage", Setup::kNothing, {"--sectors", "2048", "IMAGE"}, 0, true,
     "cannot write to standard output: No space left on device", false},
    {"ReportLostKeepsAnExistingImage", Setup::kZeroed, {"--json", "IMAGE"}, 0, true,
     "cannot write to standard output: No space left on device", true},
    {"DryRunReportLost", Setup::kNothing, {"--dry-run", "--sectors", "2048", "IMAGE"}, 0, true,
     "No space left on device", false},
    {"HelpLost", Setup::kNothing, {"--help"}, 0, true, "No space left on device", false},
    {"WritePastTheLimit", Setup::kZeroed, {"IMAGE"}, 40, false,
     "writing the image failed at sector 40: File too large", true},
    {"FillPastTheLimit", Setup::kZeroed, {"--full", "IMAGE"}, 1000, false,
     "writing the image failed at sector 1000: File too large", true},
    {"ResizePastTheLimitRemovesTheCreatedImage", Setup::kNothing, {"--sectors", "2048", "IMAGE"}, 1024,
     false, "cannot resize the image: File too large", false},
};

void PrintTo(const FailingRun& run, std::ostream* out) {
    *out << run.name;
}

class FailingRunTest : public ::testing::TestWithParam<FailingRun> {};

TEST_P(FailingRunTest, ExitsWithTheReasonAndRemovesOnlyAnImageItMade) {
    const FailingRun& c = GetParam();
    const TempFolder dir;
    const std::string image = dir.File("card.img");
    Prepare(c.setup, image);
    const FileState before = SnapshotFile(image);
    const UniqueFd full(c.outputToFullDevice ? ::open("/dev/full", O_WRONLY | O_CLOEXEC) : -1);
    ASSERT_EQ(full.IsValid(), c.outputToFullDevice);

    ProcessResult run;
    {
        std::optional<FileSizeLimit> limit;
        if (c.fileSizeLimitSectors != 0)
            limit.emplace(c.fileSizeLimitSectors * kSector);
        run = RunSdformat(WithImage(c.args, image), -1, full.Get());
    }
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    const FileState after = SnapshotFile(image);
    EXPECT_EQ(after.exists, c.imageAfter);
    EXPECT_EQ(after.size, before.size);
}

INSTANTIATE_TEST_SUITE_P(Sdformat, FailingRunTest, ::testing::ValuesIn(kFailingRuns), CaseName());

} // namespace
