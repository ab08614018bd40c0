// Images sdformat makes, read back by fsck.fat and mtools.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "flat_json.h"
#include "image_files.h"
#include "sdformat_runner.h"
#include "sector.h"
#include "temp_folder.h"

namespace {

constexpr std::size_t kMaxTestFileBytes = 256 * 1024;

struct OutsideCase {
    const char* name;
    std::uint32_t sectors;
    std::uint32_t protectedSectors;
    std::uint32_t fatBits;
    bool full;
};

const OutsideCase kCases[] = {
    {"TinyFat12", 100, 0, 12, true},
    {"Row1Last", 16384, 0, 12, true},
    {"Row2First", 16385, 0, 12, false},
    {"Fat12Mid", 30000, 0, 12, true},
    {"Fat12BelowTypeTrial", 130719, 0, 12, false},
    {"Fat12AfterFat16Trial", 130720, 0, 12, false},
    {"Fat12BeforeMended", 130815, 0, 12, false},
    {"MendedFirst", 130816, 0, 12, false},
    {"MendedMid", 130830, 0, 12, false},
    {"MendedLast", 130847, 0, 12, false},
    {"Fat16WouldHoldBorderCount", 130848, 0, 12, false},
    {"Fat16WouldHoldBorderCountLast", 130879, 0, 12, false},
    {"Fat16First", 130880, 0, 16, false},
    {"Row2Last", 131072, 0, 16, false},
    {"Row3First", 131073, 0, 16, false},
    {"Row3Last", 524288, 0, 16, false},
    {"Row4First", 524289, 0, 16, false},
    {"Row4Last", 2097152, 0, 16, false},
    {"Row5First", 2097153, 0, 16, false},
    {"Fat16Protected", 3862528, 40000, 16, false},
    {"LargestFat16", 4153344, 0, 16, false},
    {"SmallestFat32", 4153345, 0, 32, false},
    {"Fat32SmallClusters", 4194304, 0, 32, false},
    {"Fat32SmallClustersLast", 4218239, 0, 32, false},
    {"Fat32LargeClustersFirst", 4218240, 0, 32, false},
    {"Fat32", 7744512, 0, 32, false},
    {"Fat32Large", 15523840, 0, 32, false},
};

void ExpectFsckClean(const TempFolder& dir, const std::string& image, const PartitionEntry& partition) {
    // fsck.fat takes no offset, so it checks a copy of the partition alone.
    const std::string volume = dir.File("volume.img");
    CopyRangeSparse(image, partition.start * kSectorBytes, partition.sectors * kSectorBytes, volume);
    const ProcessResult fsck = RunProcess({FSCK_FAT_PATH, "-n", volume});
    EXPECT_EQ(fsck.exitCode, 0) << fsck.out << fsck.err;
    EXPECT_EQ((fsck.out + fsck.err).find("arning"), std::string::npos) << fsck.out << fsck.err;
}

void ExpectMtoolsRoundTrip(const TempFolder& dir, const std::string& image, const PartitionEntry& partition,
                           std::size_t fileBytes) {
    const std::string target = image + "@@" + std::to_string(partition.start * kSectorBytes);
    const std::string in = dir.File("in.bin");
    const std::string out = dir.File("out.bin");
    WriteFile(in, RandomBytes(fileBytes, 7));

    const ProcessResult put = RunProcess({MCOPY_PATH, "-i", target, in, "::DATA.BIN"});
    ASSERT_EQ(put.exitCode, 0) << put.out << put.err;
    const ProcessResult get = RunProcess({MCOPY_PATH, "-i", target, "::DATA.BIN", out});
    ASSERT_EQ(get.exitCode, 0) << get.out << get.err;
    EXPECT_TRUE(ReadWholeFile(out) == ReadWholeFile(in));
}

class OutsideCheckTest : public ::testing::TestWithParam<OutsideCase> {
protected:
    static void SetUpTestSuite() {
        // No user's mtools settings in the way.
        ::setenv("MTOOLSRC", "/dev/null", 1);
    }
};

TEST_P(OutsideCheckTest, FsckAndMtoolsAcceptTheVolume) {
    const OutsideCase& c = GetParam();
    const TempFolder dir;
    const std::string image = dir.File("card.img");
    std::vector<std::string> args{"--json", "--serial", "0x5D0C0FFE", "--sectors",
                                  std::to_string(c.sectors), "--protected",
                                  std::to_string(c.protectedSectors), image};
    if (c.full)
        args.insert(args.begin(), "--full");
    const ProcessResult run = RunSdformat(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    FlatJson layout;
    ASSERT_TRUE(layout.Parse(run.out)) << run.out;
    EXPECT_EQ(layout.Number("fat_bits"), c.fatBits);

    const PartitionEntry partition = ReadPartitionEntry(image);
    EXPECT_EQ(partition.start, layout.Number("nom"));
    EXPECT_EQ(partition.sectors, layout.Number("partition_size"));
    ASSERT_LE(partition.start + partition.sectors, c.sectors);
    ExpectFsckClean(dir, image, partition);

    // mtools, like many devices, takes the FAT type from the cluster count.
    const std::uint64_t clusters = layout.Number("clusters");
    // FAT32 keeps its root directory in the first cluster.
    const std::uint64_t freeClusters = layout.Number("fat_bits") == 32 ? clusters - 1 : clusters;
    const std::uint64_t clusterBytes = layout.Number("sc") * kSectorBytes;
    const std::size_t fileBytes = static_cast<std::size_t>(
        std::min<std::uint64_t>(kMaxTestFileBytes, freeClusters * clusterBytes));
    ExpectMtoolsRoundTrip(dir, image, partition, fileBytes);
    // The volume must still be sound with the file in it.
    ExpectFsckClean(dir, image, partition);
}

INSTANTIATE_TEST_SUITE_P(Sdformat, OutsideCheckTest, ::testing::ValuesIn(kCases), CaseName());

} // namespace
