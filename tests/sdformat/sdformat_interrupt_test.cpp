// sdformat stopped by SIGINT or SIGTERM in the middle of a full format of a
// 4 GiB card: it stops between two writes and says where, removes an image
// it created and leaves an existing image or a device as far as it got.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "image_files.h"
#include "loop_device.h"
#include "sdformat_runner.h"
#include "temp_folder.h"

namespace {

constexpr std::uint64_t kSector = 512;
constexpr std::uint32_t kCardSectors = 8388608;

std::uint64_t AllocatedBytes(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0;
}

// Until the first writes have landed in the file, or a while has passed.
bool AwaitFirstWrites(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (AllocatedBytes(path) == 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool AllBytesAre(const Bytes& bytes, std::uint8_t value) {
    return std::all_of(bytes.begin(), bytes.end(), [value](std::uint8_t b) { return b == value; });
}

enum class Target { kNewImage, kExistingImage, kLoopDevice };

struct StopCase {
    const char* name;
    Target target;
    int signal;
    const char* signalName;
};

const StopCase kStopCases[] = {
    {"NewImageOnSigterm", Target::kNewImage, SIGTERM, "SIGTERM"},
    {"ExistingImageOnSigint", Target::kExistingImage, SIGINT, "SIGINT"},
    {"LoopDeviceOnSigint", Target::kLoopDevice, SIGINT, "SIGINT"},
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class StopSignalTest : public ::testing::TestWithParam<StopCase> {
protected:
    void SetUp() override {
        const std::string why = LoopDevicesUnavailable();
        if (GetParam().target == Target::kLoopDevice && !why.empty())
            GTEST_SKIP() << why;
    }
};

TEST_P(StopSignalTest, StopsBetweenWritesAndSaysWhere) {
    const StopCase& c = GetParam();
    const TempFolder dir;
    const std::string file = dir.File("card.img");
    if (c.target != Target::kNewImage)
        ResizeFile(file, kCardSectors * kSector);
    std::optional<LoopDevice> loop;
    std::vector<std::string> args{"--full"};
    if (c.target == Target::kNewImage)
        args.insert(args.end(), {"--sectors", std::to_string(kCardSectors), file});
    if (c.target == Target::kExistingImage)
        args.push_back(file);
    if (c.target == Target::kLoopDevice) {
        loop.emplace(file, LoopDevice::Options{});
        args.insert(args.end(), {"--force", loop->Path()});
    }

    ChildProcess child = StartSdformat(args);
    ASSERT_TRUE(AwaitFirstWrites(file)) << "nothing was written";
    child.Signal(c.signal);
    const ProcessResult run = child.Wait();
    loop.reset();

    EXPECT_EQ(run.exitCode, 128 + c.signal);
    EXPECT_EQ(run.out, "");
    ASSERT_TRUE(IsOneLine(run.err)) << run.err;
    const std::string stopped = std::string("stopped by ") + c.signalName + " before sector ";
    const std::size_t at = run.err.find(stopped);
    ASSERT_NE(at, std::string::npos) << run.err;
    const std::uint64_t sector = std::stoull(run.err.substr(at + stopped.size()));
    // The first writes had landed, and the 0xFF fill had not reached its end.
    EXPECT_GE(sector, 64u) << run.err;
    EXPECT_LT(sector, kCardSectors) << run.err;
    if (c.target == Target::kNewImage) {
        EXPECT_NE(run.err.find("was written; the image it created is removed"), std::string::npos) << run.err;
        EXPECT_FALSE(SnapshotFile(file).exists);
        return;
    }
    const std::string left = "was written; left as far as it got: sectors 0 to " + std::to_string(sector - 1) +
                             " are written and the rest is as it was";
    EXPECT_NE(run.err.find(left), std::string::npos) << run.err;
    EXPECT_EQ(SnapshotFile(file).size, kCardSectors * kSector);
    EXPECT_EQ(ReadFileRange(file, 0x1FE, 2), (Bytes{0x55, 0xAA}));
    EXPECT_TRUE(AllBytesAre(ReadFileRange(file, sector * kSector, 64 * kSector), 0x00));
    if (sector > DryRunLayout(kCardSectors).Number("image_sectors")) {
        EXPECT_TRUE(AllBytesAre(ReadFileRange(file, (sector - 1) * kSector, kSector), 0xFF));
    }
}

INSTANTIATE_TEST_SUITE_P(Sdformat, StopSignalTest, ::testing::ValuesIn(kStopCases), CaseName());

} // namespace
