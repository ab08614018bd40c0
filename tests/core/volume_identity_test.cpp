#include <gtest/gtest.h>

#include <cstring>

#include "build_sd_format.h"
#include "format_drive.h"
#include "recording_drive.h"
#include "test_cards.h"
#include "volume_identity.h"

namespace {

TEST(VolumeIdentity, FormattedCardsReportTheirSerialAndSystem) {
    struct Case {
        std::uint32_t total;
        const wchar_t* system;
    };
    for (const Case& c : {Case{30000, L"FAT"}, Case{3862528, L"FAT"}, Case{7744512, L"FAT32"}}) {
        RecordingDrive drive(MakeCard(c.total));
        FixedSerial serial(0xA1B2C3D4);
        FormatDrive(drive, false, nullptr, &serial);
        EXPECT_TRUE(drive.CheckVolume(0, nullptr)) << c.total;
        EXPECT_TRUE(drive.CheckVolume(0xA1B2C3D4, c.system)) << c.total;
        EXPECT_FALSE(drive.CheckVolume(0xA1B2C3D5, c.system)) << c.total;
        EXPECT_FALSE(drive.CheckVolume(0, c.system[3] ? L"FAT" : L"FAT32")) << c.total;
    }
}

TEST(VolumeIdentity, BlankOrDamagedMediaHoldNoVolume) {
    RecordingDrive blank(MakeCard(30000));
    EXPECT_FALSE(blank.CheckVolume(0, nullptr));

    RecordingDrive damaged(MakeCard(30000, 0, 4, 16));
    FormatDrive(damaged, false, nullptr);
    std::uint8_t boot[512];
    damaged.ReadSectors(boot, 57, 1);
    boot[0x1FE] = 0;
    damaged.WriteSectors(boot, 57, 1);
    EXPECT_FALSE(damaged.CheckVolume(0, nullptr));
}

TEST(VolumeIdentity, AVolumeWithoutPartitionTable) {
    FixedSerial serial(0x01020304);
    BuildSDFormatFAT16 builder(MakeCard(30000, 0, 4, 16), &serial);
    ASSERT_TRUE(builder.Build());
    const std::uint8_t* boot = builder.GetImage() + 57 * 512;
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
