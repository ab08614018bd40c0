// DDChkSDCard on the cards of the simulated machine, and DDLockDrive and
// DDUnlockDrive, which only check their handle.
#include "machine_fixture.h"

namespace {

// E: holds a card on the SD bus, F: is a USB card reader with a card in it.
const std::string kDrives =
    std::string(kCardInE) + "disk 2 sectors 30000\ndisk 2 bus usb\ndrive F disk 2\n";

class CardCheck : public CardLinkOnMachine {};

TEST_F(CardCheck, StatusOfTheCardInADrive) {
    constexpr std::uint32_t kAsLeft = kUnwritten & 0xFFFF;
    struct Case {
        const char* machine;
        std::uint32_t drive;
        std::int32_t result;
        std::uint32_t status; // the 16 bits written
    };
    const Case cases[] = {
        {"", kDriveE, DD_SUCCESS, 1},
        {"disk 1 write-protected", kDriveE, DD_SUCCESS, 3},
        {"disk 1 csd 2.0 c-size 15159", kDriveE, DD_SUCCESS, 5},
        {"disk 1 csd 2.0 c-size 15159\ndisk 1 write-protected", kDriveE, DD_SUCCESS, 7},
        // What the driver's answer to SEND_CSD claims in its header changes nothing read.
        {"disk 1 csd 2.0 c-size 15159\ndisk 1 sd-answer-header 9 data-size 4096", kDriveE, DD_SUCCESS, 5},
        {"disk 1 csd 2.0 c-size 15159\ndisk 1 sd-answer-header 9 direction write", kDriveE, DD_SUCCESS, 5},
        // Only a refusal for write protection says the card is protected.
        {"fail IOCTL_DISK_IS_WRITABLE", kDriveE, DD_SUCCESS, 1},
        {"", 0x10000 | kDriveE, DD_SUCCESS, 1}, // only the drive number's low 16 bits count
        {"", DriveNumber('F'), DD_ERR_NO_SD_DRIVE, 0},
        {"", DriveNumber('G'), DD_ERR_NO_SD_DRIVE, 0}, // no volume
        {"disk 1 scr none", kDriveE, DD_ERR_NO_SD_DRIVE, 0},
        {"", 27, DD_ERR_BAD_DRIVE, kAsLeft},
        {"", 0, DD_ERR_BAD_DRIVE, kAsLeft},
        // A card is there, but a query about it fails: SEND_CSD, the volume
        // for the write-protect query, the card answering for that query.
        {"fail IOCTL_SFFDISK_DEVICE_COMMAND index 9", kDriveE, DD_ERR_OPEN, 0},
        {"fail CreateFileA volume after 3 times 1", kDriveE, DD_ERR_OPEN, 0},
        {"fail IOCTL_SFFDISK_DEVICE_COMMAND index 51 after 2 times 1", kDriveE, DD_ERR_OPEN, 0},
    };
    Start(kDrives);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " drive " + std::to_string(c.drive));
        m_sim.Load(kDrives + c.machine);
        std::uint32_t status = kUnwritten;
        EXPECT_EQ(Call("DDChkSDCard", {c.drive, Arg(&status)}), c.result);
        EXPECT_EQ(status, (kUnwritten & 0xFFFF0000) | c.status);
        EXPECT_EQ(DevicesLeftOpen(), 0);
    }
}

TEST_F(CardCheck, AAndBAreNoSdDrivesAndNeverLookedUp) {
    Start(kDrives);
    for (const std::uint32_t drive : {1u, 2u}) {
        m_sim.ClearLog();
        std::uint32_t status = kUnwritten;
        EXPECT_EQ(Call("DDChkSDCard", {drive, Arg(&status)}), DD_ERR_NO_SD_DRIVE) << drive;
        EXPECT_EQ(status, kUnwritten & 0xFFFF0000) << drive;
        // Only the scan's lookups, C: to Z:.
        EXPECT_EQ(m_sim.Calls("GetVolumeNameForVolumeMountPointA"), ScanLookups("ef")) << drive;
    }
}

TEST_F(CardCheck, ACheckAsksForTheScrTwiceThenWriteProtectionAndTheCsd) {
    Start(kCardInE);
    std::uint32_t status = 0;
    ASSERT_EQ(Call("DDChkSDCard", {kDriveE, Arg(&status)}), DD_SUCCESS);
    std::vector<std::string> asked;
    for (const std::string& line : m_sim.Log())
        if (line.find("SDCommand") == 0 || line.find("IOCTL_DISK_IS_WRITABLE") != std::string::npos)
            asked.push_back(line);
    const std::string scr = "SDCommand volume:E index=51 class=1 dir=1 type=2 arg=0x00000000 bytes=8";
    const std::vector<std::string> expected = {
        scr, // the scan
        scr,
        scr,
        "DeviceIoControl volume:E IOCTL_DISK_IS_WRITABLE",
        "SDCommand volume:E index=9 class=0 dir=1 type=1 arg=0x00000000 bytes=16",
    };
    EXPECT_EQ(asked, expected);
}

TEST_F(CardCheck, LockAndUnlockOnlyCheckTheHandle) {
    Start(kCardInE);
    const std::uint32_t open = OpenHandle(kDriveE);
    const std::uint32_t closed = OpenHandle(kDriveE);
    ASSERT_EQ(Call("DDFini", {closed}), DD_SUCCESS);
    m_sim.ClearLog();
    struct Case {
        std::uint32_t handle;
        std::int32_t result;
    };
    const Case cases[] = {{open, DD_SUCCESS}, {closed, DD_ERR_BAD_HANDLE}, {kHandleSlots, DD_ERR_BAD_HANDLE}};
    for (const char* name : {"DDLockDrive", "DDUnlockDrive"})
        for (const Case& c : cases)
            EXPECT_EQ(Call(name, {c.handle}), c.result) << name << " " << c.handle;
    EXPECT_TRUE(m_sim.Log().empty());
}

} // namespace
