// DDSysDrive: the SD drive a caller's key is tied to, and how long the tie lasts.
#include "machine_fixture.h"

namespace {

constexpr std::uint32_t kF = DriveNumber('F'), kG = DriveNumber('G'), kH = DriveNumber('H');

class DriveKeys : public CardLinkOnMachine {
protected:
    // DDSysDrive's result and the 16-bit drive number it wrote; the 16 bits
    // beside it must stay as they were.
    std::int32_t SysDrive(std::uint32_t key, std::uint32_t& drive) {
        std::uint32_t out = kUnwritten;
        const std::int32_t result = Call("DDSysDrive", {key, Arg(&out)});
        EXPECT_EQ(out >> 16, kUnwritten >> 16) << "key " << key;
        drive = out & 0xFFFF;
        return result;
    }
    void ExpectDrive(std::uint32_t key, std::int32_t result, std::uint32_t expected) {
        std::uint32_t drive = 0;
        EXPECT_EQ(SysDrive(key, drive), result) << "key " << key;
        EXPECT_EQ(drive, expected) << "key " << key;
    }
};

TEST_F(DriveKeys, EachKeyTakesTheNextUnboundSdDrive) {
    // F: is a USB card reader, no SD drive.
    Start("disk 1 sectors 30000\ndisk 2 sectors 30000\ndisk 3 sectors 30000\ndisk 4 sectors 30000\n"
          "disk 2 bus usb\ndrive E disk 1\ndrive F disk 2\ndrive G disk 3\ndrive H disk 4\n");
    struct Case {
        std::uint32_t key;
        std::int32_t result;
        std::uint32_t drive;
    };
    const Case cases[] = {
        {0x1234, DD_SUCCESS, kDriveE}, {0x1234, DD_SUCCESS, kDriveE}, {1, DD_SUCCESS, kG},
        {0x1234, DD_SUCCESS, kDriveE},
        {0x10001, DD_SUCCESS, kG}, // only the key's low 16 bits count
        {0xFFFF, DD_SUCCESS, kH}, // the value that marks an unbound entry is a key like any other
        {0xFFFF, DD_SUCCESS, kH}, {2, DD_ERR_NO_SD_DRIVE, 0}, {1, DD_SUCCESS, kG},
    };
    for (const Case& c : cases)
        ExpectDrive(c.key, c.result, c.drive);

    // A new session starts with no drive bound.
    ASSERT_EQ(Call("DDSysFini", {}), DD_SUCCESS);
    ASSERT_EQ(Call("DDSysInit", {}), DD_SUCCESS);
    ExpectDrive(2, DD_SUCCESS, kDriveE);
}

TEST_F(DriveKeys, ANewVolumeNameInTheDriveKeepsItsKey) {
    Start("disk 1 sectors 30000\ndisk 2 sectors 30000\ndrive E disk 1\ndrive F disk 2\n");
    ExpectDrive(7, DD_SUCCESS, kDriveE);
    // Another card in E: brings another volume name.
    m_sim.Control("drive E volume {01234567-89ab-cdef-0123-456789abcdef}");
    ExpectDrive(7, DD_SUCCESS, kDriveE);
    ExpectDrive(8, DD_SUCCESS, kF);
    // The scan and the handle open the drive by its new name.
    m_sim.ClearLog();
    OpenHandle(kDriveE);
    const std::string open = "CreateFileA \\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef} access=0xC0000000 "
                             "share=0x3 disposition=3 flags=0x0";
    EXPECT_EQ(m_sim.Calls(open), std::vector<std::string>(2, open));
    EXPECT_TRUE(m_sim.Calls("CreateFileA \\\\?\\Volume{ca4d5e00-0000-4000-8000-000000000045}").empty());
}

TEST_F(DriveKeys, ADriveThatStopsBeingAnSdDriveLosesItsKey) {
    const std::string cards = "disk 1 sectors 30000\ndisk 2 sectors 30000\ndrive E disk 1\ndrive F disk 2\n";
    constexpr std::uint32_t kKeyE = 5, kKeyF = 6, kLater = 9;
    for (const char* departure : {"disk 1 bus usb", "disk 1 scr none", "disk 1 pull-after-writes 0"}) {
        SCOPED_TRACE(departure);
        Start(cards);
        ExpectDrive(kKeyE, DD_SUCCESS, kDriveE);
        ExpectDrive(kKeyF, DD_SUCCESS, kF);

        m_sim.Load(cards + departure);
        ExpectDrive(kKeyE, DD_ERR_NO_SD_DRIVE, 0);
        ExpectDrive(kKeyF, DD_SUCCESS, kF); // the other drive keeps its key

        // Back on the SD bus, E: is free for any key, and its old key has no drive.
        m_sim.Load(cards);
        ExpectDrive(kLater, DD_SUCCESS, kDriveE);
        ExpectDrive(kKeyE, DD_ERR_NO_SD_DRIVE, 0);
        ASSERT_EQ(Call("DDSysFini", {}), DD_SUCCESS);
    }
}

} // namespace
