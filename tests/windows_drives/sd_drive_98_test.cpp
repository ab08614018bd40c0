#include <cstring>

#include "device_fixture.h"
#include "sd_drive_98.h"

namespace {

const char kWindows98[] = "9x 4 10 2222";

class Drive98Test : public DeviceTest {
protected:
    SDDrive& Open(const std::string& script) { return OpenDrive(Card(30000, kWindows98) + script); }
    // The DD lock calls and vwin32 requests, in order.
    std::vector<std::string> LockTraffic() {
        std::vector<std::string> out;
        for (const std::string& line : Sim().Log())
            if (line.rfind("DDLockDrive", 0) == 0 || line.rfind("DDUnlockDrive", 0) == 0 ||
                line.rfind("DeviceIoControl vwin32", 0) == 0)
                out.push_back(line);
        return out;
    }
};

const std::string kLockPlain = "DeviceIoControl vwin32 ax=0x440D cx=0x084B bx=0x0080 dx=0x0";
const std::string kLockFormat = "DeviceIoControl vwin32 ax=0x440D cx=0x084B bx=0x0080 dx=0x4";
const std::string kUnlockPlain = "DeviceIoControl vwin32 ax=0x440D cx=0x086B bx=0x0080 dx=0x0";
const std::string kUnlockFormat = "DeviceIoControl vwin32 ax=0x440D cx=0x086B bx=0x0080 dx=0x4";

TEST_F(Drive98Test, KeepsItsHandleAndFindsTheBiosUnit) {
    Load(Card(30000, kWindows98) + "drive E bios-unit 0x81");
    SDDeviceManager manager;
    {
        const auto drive = CreateDrive(manager, kDriveE);
        ASSERT_NE(drive, nullptr);
        EXPECT_EQ(drive->IsNotReady(), 0);
        EXPECT_TRUE(Calls("DDFini").empty());
        const std::vector<std::string> opened = {
            "CreateFileW \\\\.\\vwin32 access=0x80000000 share=0x3 disposition=0 flags=0x4000000"};
        EXPECT_EQ(Calls("CreateFileW"), opened);
        const std::vector<std::string> map = {"DeviceIoControl vwin32 ax=0x440D cx=0x086F bx=0x5"};
        ASSERT_EQ(Calls("DeviceIoControl").size(), 1u);
        EXPECT_EQ(Calls("DeviceIoControl")[0].rfind(map[0], 0), 0u);
        Sim().ClearLog();
        ASSERT_EQ(drive->Lock(), 0);
        EXPECT_EQ(Calls("DeviceIoControl vwin32 ax=0x440D cx=0x084B bx=0x0081").size(), 2u);
        drive->Unlock();
        Sim().ClearLog();
    }
    // The DD handle goes before vwin32.
    const auto log = Sim().Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "DDFini handle=0x105");
    EXPECT_EQ(log[1], "CloseHandle vwin32");
}

TEST_F(Drive98Test, ConstructionFailuresReleaseTheDDHandle) {
    struct Case {
        const char* fault;
        std::int32_t location, code;
    };
    for (const Case& c : {Case{"fail CreateFileW vwin32", 405, 0xFF01}, Case{"fail vwin32:0x086F", 423, 0xFF03}}) {
        SCOPED_TRACE(c.fault);
        Load(Card(30000, kWindows98) + c.fault);
        SDDeviceManager manager;
        EXPECT_TRUE(ThrowsError([&] { CreateDrive(manager, kDriveE); }, 0, c.location, c.code));
        EXPECT_EQ(Calls("DDFini").size(), 1u);
    }
}

TEST_F(Drive98Test, LockOrders) {
    struct Case {
        const char* script;
        int result;
        std::vector<std::string> traffic;
    };
    const Case cases[] = {
        {"", 0, {"DDLockDrive handle=0x105", kLockPlain, kLockFormat}},
        // Refused by the device manager: vwin32 is not asked.
        {"hub DDLockDrive results 4102", 1, {"DDLockDrive handle=0x105 -> 4102"}},
        {"drive E held", 1, {"DDLockDrive handle=0x105 -> 4102"}},
        // The plain lock stays when the format lock is refused.
        {"fail vwin32:0x084B after 1", 1,
         {"DDLockDrive handle=0x105", kLockPlain, kLockFormat + " -> fail", "DDUnlockDrive handle=0x105"}},
        {"fail vwin32:0x084B", 1, {"DDLockDrive handle=0x105", kLockPlain + " -> fail", "DDUnlockDrive handle=0x105"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        SDDrive& drive = Open(c.script);
        EXPECT_EQ(drive.Lock(), c.result);
        EXPECT_EQ(drive.IsLocked(), c.result == 0);
        EXPECT_EQ(LockTraffic(), c.traffic);
    }
}

TEST_F(Drive98Test, LockErrors) {
    EXPECT_TRUE(ThrowsError([&] { Open("hub DDLockDrive results 0x1500").Lock(); }, 0, 186, 0x1500));
    EXPECT_TRUE(ThrowsError([&] { Open("fail vwin32:0x084B\nhub DDUnlockDrive results 0x1501").Lock(); }, 0,
                            194, 0x1501));
}

TEST_F(Drive98Test, UnlockOrderAndItsFailure) {
    SDDrive& drive = Open("");
    drive.Unlock();
    EXPECT_TRUE(LockTraffic().empty());

    ASSERT_EQ(drive.Lock(), 0);
    EXPECT_EQ(drive.Lock(), 0);
    Sim().ClearLog();
    drive.Unlock();
    const std::vector<std::string> order = {"DDUnlockDrive handle=0x105", kUnlockFormat, kUnlockPlain};
    EXPECT_EQ(LockTraffic(), order);
    // Nothing more is sent after the plain unlock.
    EXPECT_EQ(Sim().Log().back(), kUnlockPlain);

    SDDrive& failing = Open("hub DDUnlockDrive results 0x1502");
    ASSERT_EQ(failing.Lock(), 0);
    Sim().ClearLog();
    EXPECT_TRUE(ThrowsError([&] { failing.Unlock(); }, 0, 194, 0x1502));
    EXPECT_FALSE(failing.IsLocked());
    EXPECT_EQ(LockTraffic().size(), 1u);
}

TEST_F(Drive98Test, TransfersGoThroughTheDeviceManager) {
    SDDrive& drive = Open("");
    std::vector<std::uint8_t> out(64 * 512, 0x5A), in(64 * 512);
    drive.WriteSectors(out.data(), 128, 64);
    drive.ReadSectors(in.data(), 128, 64);
    EXPECT_EQ(in, out);
    const std::vector<std::string> expected = {"DDWritePT first=128 count=64 handle=0x105",
                                               "DDReadPT first=128 count=64 handle=0x105"};
    EXPECT_EQ(Calls("DD"), expected);

    EXPECT_TRUE(ThrowsError([&] { Open("hub DDReadPT results 0x1600").ReadSectors(in.data(), 0, 1); }, 0, 143,
                            0x1600));
    EXPECT_TRUE(ThrowsError([&] { Open("hub DDWritePT results 0x1601").WriteSectors(out.data(), 0, 1); }, 0,
                            149, 0x1601));
}

} // namespace
