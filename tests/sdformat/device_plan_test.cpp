// The layout a device's card gets from what the device reports and the
// options, planned in process.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "case_name.h"
#include "cli_error.h"
#include "device_card.h"
#include "format_plan.h"

namespace {

struct DevicePlan {
    const char* name;
    std::uint32_t sectors;
    std::uint32_t reportedProtected;
    std::optional<CardGeometry> reportedGeometry;
    std::optional<std::uint32_t> protectedOption;
    std::optional<std::uint16_t> headsOption;
    // expected
    std::uint32_t protectedSectors;
    std::uint16_t heads;
    std::uint16_t sectorsPerTrack;
};

const DevicePlan kDevicePlans[] = {
    // An SD card's own class, which counts its protected area.
    {"SdCardGeometry", 1032192, 512, CardGeometry{32, 63}, std::nullopt, std::nullopt, 512, 32, 63},
    // A reader tells nothing but the size: the class of the capacity.
    {"ReaderGeometry", 1032192, 0, std::nullopt, std::nullopt, std::nullopt, 0, 16, 63},
    // FAT32 layouts write a geometry of their own.
    {"Fat32Geometry", 7744512, 0, CardGeometry{255, 63}, std::nullopt, std::nullopt, 0, 128, 63},
    {"OptionsOverrideTheCard", 1032192, 512, CardGeometry{32, 63}, 1024, 64, 1024, 64, 63},
};

void PrintTo(const DevicePlan& c, std::ostream* out) {
    *out << c.name;
}

class DevicePlanTest : public ::testing::TestWithParam<DevicePlan> {};

TEST_P(DevicePlanTest, TakesTheCardsValuesUnlessTheOptionsGiveThem) {
    const DevicePlan& c = GetParam();
    FormatOptions options;
    options.imagePath = "/dev/mmcblk0";
    options.protectedSectors = c.protectedOption;
    options.heads = c.headsOption;
    const DeviceCard device{std::uint64_t(c.sectors) * 512, c.reportedProtected, c.reportedGeometry};
    const FormatPlan plan = PlanFormat(options, device);
    EXPECT_EQ(plan.card.totalSectors, c.sectors);
    EXPECT_EQ(plan.card.protectedSectors, c.protectedSectors);
    EXPECT_EQ(plan.card.heads, c.heads);
    EXPECT_EQ(plan.card.sectorsPerTrack, c.sectorsPerTrack);
}

INSTANTIATE_TEST_SUITE_P(DevicePlan, DevicePlanTest, ::testing::ValuesIn(kDevicePlans), CaseName());

TEST(DevicePlan, RefusesAReportedProtectedAreaPast32Bits) {
    FormatOptions options;
    options.imagePath = "/dev/mmcblk0";
    const DeviceCard device{std::uint64_t(4294965248u) * 512, 4096, CardGeometry{255, 63}};
    try {
        PlanFormat(options, device);
        FAIL() << "planned";
    } catch (const CliError& error) {
        EXPECT_NE(std::string(error.what()).find("a protected area of 4096 sectors with 4294965248 user sectors"),
                  std::string::npos)
            << error.what();
    }
}

} // namespace
