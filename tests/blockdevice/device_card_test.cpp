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
#include "csd_image.h"
#include "device_card.h"
#include "device_error.h"
#include "fake_system.h"

namespace {

std::string Hex(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    char digits[3];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

// sysfs shows the whole register, most significant byte first, the CRC last.
std::string SysfsCsd(const CsdImage& csd) {
    std::uint8_t reg[16] = {};
    for (std::size_t i = 0; i < 15; ++i)
        reg[i] = csd.bytes[14 - i];
    reg[15] = 0x01;
    return Hex(reg, sizeof reg);
}

// The SD status in the card's own order, as sysfs shows it.
std::string SysfsSsr(std::uint32_t protectedAreaSize) {
    std::uint8_t status[kSdStatusBytes] = {};
    PutProtectedAreaSize(status, protectedAreaSize);
    return Hex(status, sizeof status);
}

// 1008 MiB counted in 1,024-byte blocks: C_SIZE 2015, MULT 512, READ_BL_LEN 10.
const FakeMmcCard kBlocksOf1024{"SD", SysfsCsd(CsdImage::Version1(2015, 7, 10, 31)), SysfsSsr(0)};
// The same with one protected unit (MULT blocks of 512 bytes), past 1008 MiB.
const FakeMmcCard kBlocksOf1024Protected{"SD", SysfsCsd(CsdImage::Version1(2015, 7, 10, 31)), SysfsSsr(1)};
const FakeMmcCard kHighCapacity{"SD", SysfsCsd(CsdImage::Version2(15159, 127)), SysfsSsr(80 << 20)};
// A kernel that shows no SD status.
const FakeMmcCard kNoStatus{"SD", SysfsCsd(CsdImage::Version1(2015, 7, 9, 31)), ""};
const FakeMmcCard kNoCsd{"SD", "", SysfsSsr(0)};
const FakeMmcCard kShortCsd{"SD", "400e00325b59", SysfsSsr(0)};
const FakeMmcCard kReservedStructure{"SD", SysfsCsd(CsdImage().Set(127, 126, 3)), SysfsSsr(0)};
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
