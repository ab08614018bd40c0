#include "device_fixture.h"
#include "format_drive.h"

namespace {

class CheckVolumeTest : public DeviceTest {};

TEST_F(CheckVolumeTest, AsksTheSystemForTheMountedVolume) {
    Load(Card(30000));
    SDDeviceManager manager;
    const auto drive = CreateDrive(manager, kDriveE);
    ASSERT_NE(drive, nullptr);
    // A blank card holds no volume the system can read.
    EXPECT_FALSE(drive->CheckVolume(0, nullptr));

    ASSERT_EQ(drive->Lock(), 0);
    FixedSerial serial(0x5EED1234);
    FormatDrive(*drive, false, nullptr, &serial);
    drive->Unlock();

    struct Case {
        std::uint32_t serial;
        const wchar_t* name;
        bool matches;
    };
    const Case cases[] = {
        {0, nullptr, true},          // only that it can be queried
        {0x5EED1234, L"FAT", true},
        {0x5EED1235, L"FAT", false},
        {0x5EED1234, L"FAT32", false},
        {0, L"fat", false},          // names compare exactly
    };
    for (const Case& c : cases)
        EXPECT_EQ(drive->CheckVolume(c.serial, c.name), c.matches) << std::hex << c.serial;

    // No critical-error dialog while asking, and the mode is put back.
    const std::vector<std::string> modes = Calls("SetErrorMode");
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes[0], "SetErrorMode 0x1");
    EXPECT_EQ(modes[1], "SetErrorMode 0x0");
    EXPECT_EQ(Calls("GetVolumeInformationW E:\\").size(), 1u + std::size(cases));
}

} // namespace
