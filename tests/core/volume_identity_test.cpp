#include <gtest/gtest.h>

#include <cstring>

#include "build_sd_format.h"
#include "format_drive.h"
#include "recording_drive.h"
#include "system_area_bytes.h"
#include "test_cards.h"
#include "volume_identity.h"

namespace {

// The card's volume as a system that reads its boot sector would report it.
bool Identify(RecordingDrive& drive, VolumeIdentity& identity) {
    return IdentifyFatVolume(
        [&](std::uint32_t sector, std::uint8_t* buffer) {
            drive.ReadSectors(buffer, sector, 1);
            return true;
        },
        identity);
}

TEST(VolumeIdentity, FormattedCardsReportTheirSerialAndSystem) {
    struct Case {
        std::uint32_t total;
        const wchar_t* system;
    };
    for (const Case& c : {Case{30000, L"FAT"}, Case{3862528, L"FAT"}, Case{7744512, L"FAT32"}}) {
        RecordingDrive drive(MakeCard(c.total));
        FixedSerial serial(0xA1B2C3D4);
        FormatDrive(drive, false, nullptr, &serial);
        VolumeIdentity identity;
        ASSERT_TRUE(Identify(drive, identity)) << c.total;
        EXPECT_EQ(identity.serialNumber, 0xA1B2C3D4u) << c.total;
        EXPECT_EQ(identity.fileSystemName, c.system) << c.total;
    }
}

TEST(VolumeIdentity, BlankOrDamagedMediaHoldNoVolume) {
    VolumeIdentity identity;
    RecordingDrive blank(MakeCard(30000));
    EXPECT_FALSE(Identify(blank, identity));

    RecordingDrive damaged(MakeCard(30000, 0, 4, 16));
    FormatDrive(damaged, false, nullptr);
    std::uint8_t boot[512];
    damaged.ReadSectors(boot, 57, 1);
    boot[0x1FE] = 0;
    damaged.WriteSectors(boot, 57, 1);
    EXPECT_FALSE(Identify(damaged, identity));
}

// The volume is looked for behind an entry of any FAT partition type, and
// behind no other.
TEST(VolumeIdentity, OnlyFatPartitionTypesLeadToTheVolume) {
    struct Case {
        std::uint8_t type;
        bool found;
    };
    const Case cases[] = {{0x01, true},  {0x04, true},  {0x06, true},  {0x0B, true},  {0x0C, true},
                          {0x0E, true},  {0x00, false}, {0x07, false}, {0x0F, false}, {0x83, false}};
    RecordingDrive drive(MakeCard(30000, 0, 4, 16));
    FormatDrive(drive, false, nullptr);
    for (const Case& c : cases) {
        std::uint8_t mbr[512];
        drive.ReadSectors(mbr, 0, 1);
        mbr[0x1C2] = c.type;
        drive.WriteSectors(mbr, 0, 1);
        VolumeIdentity identity;
        EXPECT_EQ(Identify(drive, identity), c.found) << int(c.type);
    }
}

// A drive the system does not mount checks the volume on the card itself.
TEST(VolumeIdentity, DriveVolumeCheckReadsTheCard) {
    RecordingDrive drive(MakeCard(7744512));
    EXPECT_FALSE(drive.CheckVolume(0, nullptr));
    FixedSerial serial(0x0BADCAFE);
    FormatDrive(drive, false, nullptr, &serial);
    EXPECT_TRUE(drive.CheckVolume(0, nullptr));
    EXPECT_TRUE(drive.CheckVolume(0x0BADCAFE, L"FAT32"));
    EXPECT_FALSE(drive.CheckVolume(0x0BADCAFF, L"FAT32"));
    EXPECT_FALSE(drive.CheckVolume(0, L"FAT"));
}

TEST(VolumeIdentity, AVolumeWithoutPartitionTable) {
    FixedSerial serial(0x01020304);
    BuildSDFormatFAT16 builder(MakeCard(30000, 0, 4, 16), &serial);
    ASSERT_TRUE(builder.Build());
    const std::vector<std::uint8_t> area = SystemAreaBytes(builder);
    const std::uint8_t* boot = area.data() + 57 * 512;
    VolumeIdentity identity;
    ASSERT_TRUE(IdentifyFatVolume(
        [&](std::uint32_t sector, std::uint8_t* buffer) {
            std::memcpy(buffer, boot + sector * 512, 512);
            return sector == 0;
        },
        identity));
    EXPECT_EQ(identity.serialNumber, 0x01020304u);
    EXPECT_EQ(identity.fileSystemName, L"FAT");
}

} // namespace
