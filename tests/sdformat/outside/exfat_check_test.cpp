// exFAT volumes sdformat makes, read back by tools outside this project:
// fsck.exfat, sleuthkit's fsstat, mkfs.exfat as an oracle of the layout and
// the up-case table, and the FUSE driver on a loop device.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "flat_json.h"
#include "image_files.h"
#include "le_bytes.h"
#include "loop_device.h"
#include "sdformat_runner.h"
#include "sector.h"
#include "temp_folder.h"

namespace {

// fsstat loops on some volume label entries: a run that does not end in
// time is a failure.
constexpr const char* kFsstatSeconds = "60";
constexpr int kTimedOut = 124;

struct ExFatCase {
    const char* name;
    std::uint32_t sectors;
};

const ExFatCase kCases[] = {
    {"FirstSdxc", 66945025},     // part of a cluster past the volume's end
    {"Card64GB", 124735488},
    {"Card512GB", 1000144896},
    {"SdxcLargest", 4294705152},
};

// The formatted card, and its partition copied out to a file of its own,
// as long as the partition: the checkers take no offset and refuse a short volume.
struct FormattedCard {
    FlatJson layout;
    std::string volume;
    std::uint64_t volumeBytes = 0;
};

void Format(const TempFolder& dir, std::uint32_t sectors, FormattedCard& card) {
    const std::string image = dir.File("card.img");
    const ProcessResult run =
        RunSdformat({"--json", "--serial", "0x5D0C0FFE", "--sectors", std::to_string(sectors), image});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(card.layout.Parse(run.out)) << run.out;
    ASSERT_EQ(card.layout.Text("file_system"), "exFAT");
    const PartitionEntry partition = ReadPartitionEntry(image);
    ASSERT_EQ(partition.start, card.layout.Number("nom"));
    ASSERT_EQ(partition.sectors, card.layout.Number("partition_size"));
    card.volume = dir.File("volume.img");
    card.volumeBytes = partition.sectors * kSectorBytes;
    CopyRangeSparse(image, partition.start * kSectorBytes, card.volumeBytes, card.volume);
    std::filesystem::remove(image);
}

void ExpectFsckClean(const std::string& volume, const char* counts = "directories 1, files 0") {
    const ProcessResult fsck = RunProcess({FSCK_EXFAT_PATH, "-n", volume});
    EXPECT_EQ(fsck.exitCode, 0) << fsck.out << fsck.err;
    EXPECT_NE(fsck.out.find(std::string("clean. ") + counts), std::string::npos) << fsck.out << fsck.err;
}

// Byte for byte over [offset, offset + length), a MiB at a time.
bool SameRange(const std::string& a, const std::string& b, std::uint64_t offset, std::uint64_t length) {
    constexpr std::uint64_t kChunk = 1 << 20;
    for (std::uint64_t at = offset; at < offset + length; at += kChunk) {
        const std::size_t count = static_cast<std::size_t>(std::min(kChunk, offset + length - at));
        if (ReadFileRange(a, at, count) != ReadFileRange(b, at, count))
            return false;
    }
    return true;
}

// The up-case table of a volume, found through its root directory's entry.
Bytes UpcaseTableOf(const std::string& volume) {
    const Bytes boot = ReadFileRange(volume, 0, kSectorBytes);
    const std::uint64_t heap = GetLE32(&boot[88]) * std::uint64_t(kSectorBytes);
    const std::uint64_t clusterBytes = std::uint64_t(kSectorBytes) << boot[109];
    const auto clusterAt = [&](std::uint32_t cluster) { return heap + (cluster - 2) * clusterBytes; };
    const Bytes root = ReadFileRange(volume, clusterAt(GetLE32(&boot[96])), 32 * 16);
    for (std::size_t at = 0; at < root.size(); at += 32)
        if (root[at] == 0x82)
            return ReadFileRange(volume, clusterAt(GetLE32(&root[at + 20])),
                                 static_cast<std::size_t>(GetLE64(&root[at + 24])));
    return {};
}

class ExFatCheckTest : public ::testing::TestWithParam<ExFatCase> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Format(dir, GetParam().sectors, card)); }

    TempFolder dir;
    FormattedCard card;
};

TEST_P(ExFatCheckTest, FsckFindsItCleanAndRepairsNothing) {
    ExpectFsckClean(card.volume);
    const std::string copy = dir.File("repaired.img");
    CopyRangeSparse(card.volume, 0, card.volumeBytes, copy);
    const ProcessResult repair = RunProcess({FSCK_EXFAT_PATH, "-y", copy});
    EXPECT_EQ(repair.exitCode, 0) << repair.out << repair.err;
    // Everything a repair would touch lies in the system area sdformat wrote.
    const std::uint64_t written = (card.layout.Number("image_sectors") - card.layout.Number("nom")) * kSectorBytes;
    EXPECT_EQ(std::filesystem::file_size(copy), card.volumeBytes);
    EXPECT_TRUE(SameRange(card.volume, copy, 0, written));
}

TEST_P(ExFatCheckTest, FsstatReadsTheLayout) {
    const ProcessResult stat = RunProcess({TIMEOUT_PATH, kFsstatSeconds, FSSTAT_PATH, "-f", "exfat", card.volume});
    ASSERT_NE(stat.exitCode, kTimedOut) << "fsstat did not finish in " << kFsstatSeconds << " s";
    ASSERT_EQ(stat.exitCode, 0) << stat.out << stat.err;
    const std::uint64_t clusterBytes = card.layout.Number("sc") * kSectorBytes;
    const std::vector<std::string> parts{
        "File System Type: exFAT", "Volume Label (from root directory): $EMPTY_VOLUME_LABEL",
        "Partition Offset: " + std::to_string(card.layout.Number("nom")), "Number of FATs: 1",
        "Cluster Size: " + std::to_string(clusterBytes),
        "Cluster Range: 2 - " + std::to_string(card.layout.Number("cluster_count") + 1)};
    for (const std::string& part : parts)
        EXPECT_NE(stat.out.find(part), std::string::npos) << part << " in\n" << stat.out;
}

// mkfs.exfat, told the boundary and the cluster size, lays out a volume of
// the partition's size the same way, with the same up-case table.
TEST_P(ExFatCheckTest, MkfsAgreesOnTheLayoutAndTheUpcaseTable) {
    const std::string oracle = dir.File("oracle.img");
    ResizeFile(oracle, card.volumeBytes);
    const auto kib = [](std::uint64_t sectors) { return std::to_string(sectors * kSectorBytes / 1024) + "K"; };
    const std::string boundary = kib(card.layout.Number("bu") / 2);
    const std::string cluster = kib(card.layout.Number("sc"));
    const ProcessResult mkfs = RunProcess({MKFS_EXFAT_PATH, "-b", boundary, "-c", cluster, oracle});
    ASSERT_EQ(mkfs.exitCode, 0) << mkfs.out << mkfs.err;

    const Bytes ours = ReadFileRange(card.volume, 0, kSectorBytes);
    const Bytes theirs = ReadFileRange(oracle, 0, kSectorBytes);
    EXPECT_EQ(GetLE32(&ours[80]), GetLE32(&theirs[80])) << "FatOffset";
    EXPECT_EQ(GetLE32(&ours[88]), GetLE32(&theirs[88])) << "ClusterHeapOffset";
    EXPECT_EQ(GetLE32(&ours[92]), GetLE32(&theirs[92])) << "ClusterCount";
    EXPECT_EQ(ours[109], theirs[109]) << "SectorsPerClusterShift";
    const Bytes table = UpcaseTableOf(card.volume);
    EXPECT_EQ(table.size(), 5836u);
    EXPECT_TRUE(table == UpcaseTableOf(oracle));
}

INSTANTIATE_TEST_SUITE_P(Sdformat, ExFatCheckTest, ::testing::ValuesIn(kCases), CaseName());

// Why a FUSE mount cannot be made here, or empty when it can.
std::string FuseUnavailable() {
    const std::string loop = LoopDevicesUnavailable();
    if (!loop.empty())
        return loop;
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return "/dev/fuse cannot be opened";
    return {};
}

// Unmounts the FUSE mount when it goes.
class FuseMount {
public:
    FuseMount(const std::string& device, const std::string& folder) : m_folder(folder) {
        const ProcessResult mount = RunProcess({MOUNT_EXFAT_FUSE_PATH, device, folder});
        m_mounted = mount.exitCode == 0;
        EXPECT_TRUE(m_mounted) << mount.out << mount.err;
    }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;
    ~FuseMount() {
        if (m_mounted)
            Unmount();
    }

    bool Mounted() const { return m_mounted; }
    void Unmount() {
        const ProcessResult unmount = RunProcess({UMOUNT_PATH, m_folder});
        EXPECT_EQ(unmount.exitCode, 0) << unmount.err;
        m_mounted = false;
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};

TEST(ExFatFuse, AFileAndAFolderWrittenThroughTheDriverLeaveItClean) {
    const std::string why = FuseUnavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    const TempFolder dir;
    FormattedCard card;
    ASSERT_NO_FATAL_FAILURE(Format(dir, 124735488, card));
    const std::filesystem::path folder = dir.File("mnt");
    std::filesystem::create_directory(folder);
    const Bytes data = RandomBytes(300 * 1024, 11);
    {
        const LoopDevice loop(card.volume, {});
        FuseMount mount(loop.Path(), folder);
        ASSERT_TRUE(mount.Mounted());
        std::filesystem::create_directory(folder / "photos");
        const std::string file = folder / "photos" / "card.bin";
        WriteFile(file, data);
        EXPECT_TRUE(ReadWholeFile(file) == data);
        mount.Unmount();
    }
    ExpectFsckClean(card.volume, "directories 2, files 1");
}

} // namespace
