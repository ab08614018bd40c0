#include "device_fixture.h"
#include "sd_drive_2000.h"
#include "sd_drive_98.h"

namespace {

class CreateDriveTest : public DeviceTest {};

TEST_F(CreateDriveTest, VariantFollowsTheSystem) {
    enum Variant { kNone, kNt, k9x };
    struct Case {
        const char* system;
        Variant variant;
    };
    const Case cases[] = {
        {"9x 4 0 950", kNone},     // Windows 95
        {"9x 4 10 2222", k9x},     // Windows 98
        {"9x 4 90 3000", k9x},     // Me
        {"nt 4 0 1381", kNone},    // NT 4
        {"nt 3 51 1057", kNone},
        {"nt 5 0 2195", kNt},      // 2000
        {"nt 5 1 2600", kNt},      // XP
        {"nt 6 1 7601", kNt},
        {"nt 10 0 22631", kNt},
        {"win32s 3 10 0", kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        Load(Card(30000, c.system));
        SDDeviceManager manager;
        const std::unique_ptr<SDDrive> drive = CreateDrive(manager, kDriveE);
        switch (c.variant) {
        case kNone:
            EXPECT_EQ(drive, nullptr);
            // No card is touched for an unsupported system.
            EXPECT_TRUE(Calls("DDInit").empty());
            break;
        case kNt:
            EXPECT_NE(dynamic_cast<SDDrive2000*>(drive.get()), nullptr);
            break;
        case k9x:
            EXPECT_NE(dynamic_cast<SDDrive98*>(drive.get()), nullptr);
            break;
        }
    }
}

TEST_F(CreateDriveTest, NoVersionNoDrive) {
    Load(Card(30000) + "fail GetVersionExW");
    SDDeviceManager manager;
    EXPECT_EQ(CreateDrive(manager, kDriveE), nullptr);
}

TEST_F(CreateDriveTest, ConstructorErrorsReachTheCaller) {
    Load(Card(30000) + "hub DDInit results 0x1100");
    SDDeviceManager manager;
    EXPECT_TRUE(ThrowsError([&] { CreateDrive(manager, kDriveE); }, 0, 114, 0x1100));
}

} // namespace
