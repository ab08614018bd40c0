// What a disk tells of the card in it: the size sysfs gives, and for an SD
// card on an SD host its CSD and SD status, read as the Windows formatter
// reads them.
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "block_device_facts.h"
#include "case_name.h"
#include "device_card.h"
#include "device_error.h"
#include "fake_system.h"

namespace {

// The SD status as sysfs shows it, in the card's own order: its
// SIZE_OF_PROTECTED_AREA is bytes 4 to 7, most significant first.
std::string SysfsSsr(std::uint32_t protectedAreaSize) {
    char size[9];
    std::snprintf(size, sizeof size, "%08x", static_cast<unsigned>(protectedAreaSize));
    return std::string(8, '0') + size + std::string(112, '0');
}

// CSD registers as sysfs shows them, most significant byte first.
// Version 1.0, C_SIZE 2015, C_SIZE_MULT 7 (MULT 512), SECTOR_SIZE 31 and
// READ_BL_LEN 10: 1008 MiB counted in blocks of 1,024 bytes.
constexpr const char* kCsd1008MiB = "00000000000a01f7c0038f8000000001";
// The same card with READ_BL_LEN 9: 504 MiB.
constexpr const char* kCsd504MiB = "00000000000901f7c0038f8000000001";
// Version 2.0, C_SIZE 15159: 15,523,840 sectors.
constexpr const char* kCsd8GB = "40000000000900003b373f8000000001";
// CSD structure 3, which neither version has.
constexpr const char* kCsdReserved = "c0000000000900003b373f8000000001";

const FakeMmcCard kBlocksOf1024{"SD", kCsd1008MiB, SysfsSsr(0)};
// The same with one protected unit (MULT blocks of 512 bytes), past 1008 MiB.
const FakeMmcCard kBlocksOf1024Protected{"SD", kCsd1008MiB, SysfsSsr(1)};
const FakeMmcCard kHighCapacity{"SD", kCsd8GB, SysfsSsr(80 << 20)};
// A kernel that shows no SD status.
const FakeMmcCard kNoStatus{"SD", kCsd504MiB, ""};
const FakeMmcCard kNoCsd{"SD", "", SysfsSsr(0)};
const FakeMmcCard kShortCsd{"SD", "400e00325b59", SysfsSsr(0)};
const FakeMmcCard kReservedStructure{"SD", kCsdReserved, SysfsSsr(0)};
// eMMC storage has a CSD of another layout, which is not read.
const FakeMmcCard kEmmc{"MMC", "not a register", ""};

struct CardCase {
    const char* name;
    FakeDisk disk;
    // expected, unless refusal is set
    std::uint32_t protectedSectors;
    std::optional<CardGeometry> geometry;
    const char* refusal = nullptr;
};

const CardCase kCardCases[] = {
    {"UsbReader", {"sdb", "8:16", 3862528, 512, true}, 0, std::nullopt},
    {"SdCardInBlocksOf1024", {"mmcblk0", "179:0", 2064384, 512, false, false, nullptr, &kBlocksOf1024}, 0,
     CardGeometry{32, 63}},
    {"ProtectedAreaLiftsTheClass",
     {"mmcblk0", "179:0", 2064384, 512, false, false, nullptr, &kBlocksOf1024Protected}, 512,
     CardGeometry{64, 63}},
    {"HighCapacityCard", {"mmcblk0", "179:0", 15523840, 512, false, false, nullptr, &kHighCapacity}, 163840,
     CardGeometry{255, 63}},
    {"NoSdStatus", {"mmcblk0", "179:0", 1032192, 512, false, false, nullptr, &kNoStatus}, 0,
     CardGeometry{16, 63}},
    {"Emmc", {"mmcblk1", "179:8", 1032192, 512, false, false, nullptr, &kEmmc}, 0, std::nullopt},
    {"NoCsd", {"mmcblk0", "179:0", 1032192, 512, false, false, nullptr, &kNoCsd}, 0, std::nullopt,
     "CSD register cannot be read"},
    {"ShortCsd", {"mmcblk0", "179:0", 1032192, 512, false, false, nullptr, &kShortCsd}, 0, std::nullopt,
     "CSD register cannot be read"},
    {"ReservedCsdStructure", {"mmcblk0", "179:0", 1032192, 512, false, false, nullptr, &kReservedStructure}, 0,
     std::nullopt, "CSD has structure 3, neither version 1.0 nor 2.0"},
    {"NoMedium", {"sdb", "8:16", 0, 512, true}, 0, std::nullopt, "holds no medium"},
    {"SectorsOf4096", {"sdb", "8:16", 3862528, 4096, true}, 0, std::nullopt,
     "has sectors of 4096 bytes; a card is laid out in sectors of 512"},
};

void PrintTo(const CardCase& c, std::ostream* out) {
    *out << c.name;
}

class DeviceCardTest : public ::testing::TestWithParam<CardCase> {};

TEST_P(DeviceCardTest, ReadsWhatTheCardReports) {
    const CardCase& c = GetParam();
    FakeSystem system;
    system.AddDisk(c.disk);
    const BlockDeviceFacts disk = ReadBlockDeviceFacts(system.Roots(), c.disk.device);
    if (c.refusal) {
        try {
            ReadDeviceCard(disk);
            FAIL() << "read";
        } catch (const DeviceError& error) {
            EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
        }
        return;
    }
    const DeviceCard card = ReadDeviceCard(disk);
    EXPECT_EQ(card.bytes, c.disk.sectors * 512);
    EXPECT_EQ(card.protectedSectors, c.protectedSectors);
    ASSERT_EQ(card.geometry.has_value(), c.geometry.has_value());
    if (c.geometry) {
        EXPECT_EQ(card.geometry->heads, c.geometry->heads);
        EXPECT_EQ(card.geometry->sectorsPerTrack, c.geometry->sectorsPerTrack);
    }
}

INSTANTIATE_TEST_SUITE_P(DeviceCard, DeviceCardTest, ::testing::ValuesIn(kCardCases), CaseName());

} // namespace
