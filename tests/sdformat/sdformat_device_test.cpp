// sdformat run as a process on loop devices over sparse files in a temporary
// folder, the only block devices any test reaches: the write path, the
// kernel's re-read of the partition table, and the refusals that hold even
// with --force. Skipped where loop devices cannot be made (not root).
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "device_users.h"
#include "flat_json.h"
#include "image_files.h"
#include "loop_device.h"
#include "sdformat_runner.h"
#include "temp_folder.h"
#include "unique_fd.h"

namespace {

constexpr std::uint64_t kSector = 512;
// 64 MiB: FAT16 with a system area of 128 sectors.
constexpr std::uint32_t kLoopSectors = 131072;

// The arguments with "DEVICE" standing for the device's path.
std::vector<std::string> WithDevice(const std::vector<std::string>& args, const std::string& device) {
    return WithPath(args, "DEVICE", device);
}

// A sparse backing file whose first MiB holds random bytes, so that any write shows.
void MakeBackingFile(const std::string& path) {
    WriteFile(path, RandomBytes(1 << 20, 7));
    ResizeFile(path, kLoopSectors * kSector);
}

void RunTool(const std::vector<std::string>& argv) {
    const ProcessResult run = RunProcess(argv);
    ASSERT_EQ(run.exitCode, 0) << argv[0] << ": " << run.err;
}

// Called from SetUp, so that the test is skipped, not run.
void SkipWithoutLoopDevices() {
    const std::string why = LoopDevicesUnavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
}

// What uses the device while sdformat is asked to format it.
enum class Use { kNone, kMounted, kHeldExclusively, kSwap };

struct DeviceRefusal {
    const char* name;
    Use use;
    bool readOnly;
    std::vector<std::string> args; // "DEVICE" stands for the loop device
    int exitCode;
    const char* message;
};

const DeviceRefusal kDeviceRefusals[] = {
    {"NotACard", Use::kNone, false, {"DEVICE"}, 1,
     "is a loop device, neither an SD card on an SD host nor a removable disk (--force formats it anyway)"},
    {"NotACardDryRun", Use::kNone, false, {"--dry-run", "DEVICE"}, 1, "is a loop device, neither"},
    {"Mounted", Use::kMounted, false, {"--force", "DEVICE"}, 1, "is mounted at "},
    {"MountedDryRun", Use::kMounted, false, {"--force", "--dry-run", "DEVICE"}, 1, "is mounted at "},
    {"HeldExclusively", Use::kHeldExclusively, false, {"--force", "--full", "DEVICE"}, 1,
     "device is in use: mounted, active as swap, stacked on or held open by another program"},
    {"ActiveSwap", Use::kSwap, false, {"--force", "DEVICE"}, 1, "is in use as swap (swapoff it first)"},
    {"ReadOnly", Use::kNone, true, {"--force", "DEVICE"}, 1, "is read-only"},
    {"SectorsOption", Use::kNone, false, {"--force", "--sectors", "4096", "DEVICE"}, 2,
     "--sectors resizes image files"},
};

void PrintTo(const DeviceRefusal& c, std::ostream* out) {
    *out << c.name;
}

class DeviceRefusalTest : public ::testing::TestWithParam<DeviceRefusal> {
protected:
    void SetUp() override { SkipWithoutLoopDevices(); }
};

TEST_P(DeviceRefusalTest, FailsWithOneLineAndWritesNothing) {
    const DeviceRefusal& c = GetParam();
    const TempFolder dir;
    const std::string backing = dir.File("card.img");
    MakeBackingFile(backing);
    if (c.use == Use::kMounted)
        RunTool({MKFS_EXT2_PATH, "-q", "-F", backing});
    if (c.use == Use::kSwap)
        RunTool({MKSWAP_PATH, backing});
    const LoopDevice loop(backing, {c.readOnly, false});
    const std::string mountPoint = dir.File("mnt");
    ASSERT_EQ(::mkdir(mountPoint.c_str(), 0755), 0);
    std::optional<ScopedMount> mount;
    std::optional<ScopedSwap> swap;
    UniqueFd exclusive;
    if (c.use == Use::kMounted)
        mount.emplace(loop.Path(), mountPoint, "ext2");
    if (c.use == Use::kSwap)
        swap.emplace(loop.Path());
    if (c.use == Use::kHeldExclusively)
        exclusive = OpenExclusively(loop.Path());
    // A format writes the partition table first.
    const Bytes before = ReadFileRange(backing, 0, kSector);

    const ProcessResult run = RunSdformat(WithDevice(c.args, loop.Path()));

    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(ReadFileRange(backing, 0, kSector), before);
}

INSTANTIATE_TEST_SUITE_P(SdformatDevice, DeviceRefusalTest, ::testing::ValuesIn(kDeviceRefusals), CaseName());

struct DeviceFormat {
    const char* name;
    bool partitionScan;
    bool full;
    // The kernel's answer to the re-read request: it scans no partitions of
    // a loop device attached without --partscan.
    const char* rereadError;
};

const DeviceFormat kDeviceFormats[] = {
    {"Quick", false, false, "Invalid argument"},
    {"Full", false, true, "Invalid argument"},
    {"QuickWithPartitionScan", true, false, nullptr},
};

void PrintTo(const DeviceFormat& c, std::ostream* out) {
    *out << c.name;
}

class DeviceFormatTest : public ::testing::TestWithParam<DeviceFormat> {
protected:
    void SetUp() override { SkipWithoutLoopDevices(); }
};

// The same bytes as an image file of the device's size: the same layout.
TEST_P(DeviceFormatTest, WritesWhatAnImageOfItsSizeGets) {
    const DeviceFormat& c = GetParam();
    const TempFolder dir;
    const std::string backing = dir.File("card.img");
    const std::string image = dir.File("twin.img");
    MakeBackingFile(backing);
    MakeBackingFile(image);
    // The random bytes are no card image, and a loop device is no card.
    std::vector<std::string> args{"--force", "--json", "--serial", "0x5EC70126", "DEVICE"};
    if (c.full)
        args.insert(args.begin(), "--full");
    const ProcessResult imageRun = RunSdformat(WithDevice(args, image));
    ASSERT_EQ(imageRun.exitCode, 0) << imageRun.err;

    ProcessResult run;
    {
        const LoopDevice loop(backing, {false, c.partitionScan});
        run = RunSdformat(WithDevice(args, loop.Path()));
    }
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    FlatJson json;
    ASSERT_TRUE(json.Parse(run.out)) << run.out;
    EXPECT_TRUE(json.Bool("written"));
    EXPECT_EQ(json.Number("total_sectors"), kLoopSectors);
    EXPECT_EQ(json.Text("device"), "a loop device");
    EXPECT_EQ(json.Bool("partitions_reread"), c.rereadError == nullptr);
    EXPECT_EQ(json.Has("reread_error") ? json.Text("reread_error") : "", c.rereadError ? c.rereadError : "");
    EXPECT_TRUE(ReadWholeFile(backing) == ReadWholeFile(image));
}

INSTANTIATE_TEST_SUITE_P(SdformatDevice, DeviceFormatTest, ::testing::ValuesIn(kDeviceFormats), CaseName());

class SdformatDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { SkipWithoutLoopDevices(); }
};

// An SDXC card in a reader: exFAT, or FAT32 when asked, written as to an
// image of its size; the kernel reads the new partition table.
TEST_F(SdformatDeviceTest, SdxcCardGetsExFatOrFat32AsAnImageDoes) {
    constexpr std::uint32_t kSdxcSectors = 124735488; // 64 GB, sparse
    struct Case {
        const char* option;
        const char* fileSystem;
        std::uint32_t systemArea; // sectors
    };
    for (const Case& c : {Case{"--exfat", "exFAT", 66304}, Case{"--fat32", "FAT32", 49216}}) {
        SCOPED_TRACE(c.option);
        const TempFolder dir;
        const std::string backing = dir.File("card.img");
        const std::string image = dir.File("twin.img");
        ResizeFile(backing, std::uint64_t(kSdxcSectors) * kSector);
        ResizeFile(image, std::uint64_t(kSdxcSectors) * kSector);
        const std::vector<std::string> args{c.option, "--force", "--json", "--serial", "0x5EC70126", "DEVICE"};
        const ProcessResult imageRun = RunSdformat(WithDevice(args, image));
        ASSERT_EQ(imageRun.exitCode, 0) << imageRun.err;
        ProcessResult run;
        {
            const LoopDevice loop(backing, {false, true});
            run = RunSdformat(WithDevice(args, loop.Path()));
        }
        ASSERT_EQ(run.exitCode, 0) << run.err;
        FlatJson json;
        ASSERT_TRUE(json.Parse(run.out)) << run.out;
        EXPECT_EQ(json.Text("file_system"), c.fileSystem);
        EXPECT_EQ(json.Number("image_sectors"), c.systemArea);
        EXPECT_TRUE(json.Bool("partitions_reread"));
        EXPECT_TRUE(ReadFileRange(backing, 0, c.systemArea * kSector) ==
                    ReadFileRange(image, 0, c.systemArea * kSector));
    }
}

// Held exclusively by another program, which a real run's open would meet.
TEST_F(SdformatDeviceTest, DryRunReadsOnlyTheSizes) {
    const TempFolder dir;
    const std::string backing = dir.File("card.img");
    MakeBackingFile(backing);
    const LoopDevice loop(backing, {});
    const UniqueFd exclusive = OpenExclusively(loop.Path());
    const Bytes before = ReadFileRange(backing, 0, 1 << 20);

    const ProcessResult run = RunSdformat({"--dry-run", "--force", "--json", loop.Path()});

    ASSERT_EQ(run.exitCode, 0) << run.err;
    FlatJson json;
    ASSERT_TRUE(json.Parse(run.out)) << run.out;
    EXPECT_FALSE(json.Bool("written"));
    EXPECT_EQ(json.Number("total_sectors"), kLoopSectors);
    EXPECT_EQ(json.Text("device"), "a loop device");
    EXPECT_FALSE(json.Has("partitions_reread"));
    EXPECT_EQ(ReadFileRange(backing, 0, 1 << 20), before);
}

// The backing file lies in a file system of 1 MiB, so the device's writes
// fail once that is full.
TEST_F(SdformatDeviceTest, FailingWriteNamesItsSectorAndReason) {
    const TempFolder dir;
    const std::string small = dir.File("small");
    ASSERT_EQ(::mkdir(small.c_str(), 0755), 0);
    const ScopedMount tmpfs("tmpfs", small, "tmpfs", "size=1m");
    const std::string backing = small + "/card.img";
    ResizeFile(backing, kLoopSectors * kSector);
    ProcessResult run;
    {
        const LoopDevice loop(backing, {});
        run = RunSdformat({"--force", "--full", loop.Path()});
    }
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    const std::string failed = "writing the device failed at sector ";
    const std::size_t at = run.err.find(failed);
    ASSERT_NE(at, std::string::npos) << run.err;
    const std::size_t end = run.err.find(": ", at);
    ASSERT_NE(end, std::string::npos) << run.err;
    // Past the system area, which fits, and at most 1 MiB into the device.
    const std::uint64_t sector = std::stoull(run.err.substr(at + failed.size(), end - at - failed.size()));
    EXPECT_GE(sector, 128u) << run.err;
    EXPECT_LE(sector, 2048u) << run.err;
    EXPECT_GT(run.err.size(), end + 3) << "no reason in " << run.err;
}

} // namespace
