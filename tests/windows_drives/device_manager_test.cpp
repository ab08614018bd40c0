#include "device_fixture.h"
#include "test_files.h"
#include "text.h"

namespace {

class DeviceManagerTest : public DeviceTest {};

TEST_F(DeviceManagerTest, LoadsFromTheProgramsFolderAndInitialises) {
    Load(Card(30000));
    {
        SDDeviceManager manager;
        manager.Finalize();
    }
    const auto loads = Calls("LoadLibrary");
    ASSERT_EQ(loads.size(), 1u);
    // A full path beside the program: never a bare name the search path resolves.
    EXPECT_EQ(loads[0].rfind("LoadLibraryExW " + Narrow(OwnFolder().c_str()) + "CARDHUB.DLL", 0), 0u) << loads[0];

    const std::vector<std::string> expected = {
        "GetProcAddress DDSysInit",     "GetProcAddress DDSysFini",     "GetProcAddress DDInit",
        "GetProcAddress DDFini",        "GetProcAddress DDIdentify",    "GetProcAddress DDReadPT",
        "GetProcAddress DDWritePT",     "GetProcAddress DDChkSDCard",   "GetProcAddress DDEnumSDDrive",
        "GetProcAddress DDLockDrive",   "GetProcAddress DDUnlockDrive", "GetProcAddress DDSecureIdentify",
    };
    EXPECT_EQ(Calls("GetProcAddress"), expected);
    const std::vector<std::string> lifecycle = {"DDSysInit", "DDSysFini"};
    EXPECT_EQ(Calls("DDSys"), lifecycle);
    EXPECT_EQ(Calls("FreeLibrary").size(), 1u);
}

TEST_F(DeviceManagerTest, ConstructionFailures) {
    struct Case {
        const char* scenario;
        std::int32_t location, code;
    };
    const Case cases[] = {
        {"library missing", 52, 0xFF02},
        {"hub missing DDSysInit", 71, 0xFF00},
        {"hub missing DDSysFini", 72, 0xFF00},
        {"hub missing DDInit", 73, 0xFF00},
        {"hub missing DDFini", 74, 0xFF00},
        {"hub missing DDIdentify", 75, 0xFF00},
        {"hub missing DDReadPT", 76, 0xFF00},
        {"hub missing DDWritePT", 77, 0xFF00},
        {"hub missing DDChkSDCard", 79, 0xFF00},
        {"hub missing DDEnumSDDrive", 80, 0xFF00},
        {"hub missing DDLockDrive", 81, 0xFF00},
        {"hub missing DDUnlockDrive", 82, 0xFF00},
        {"hub missing DDSecureIdentify", 83, 0xFF00},
        // The first missing name in resolution order wins.
        {"hub missing DDSecureIdentify\nhub missing DDFini", 74, 0xFF00},
        {"hub DDSysInit results 0x1001", 87, 0x1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        Load(Card(30000) + c.scenario);
        EXPECT_TRUE(ThrowsError([] { SDDeviceManager manager; }, 0, c.location, c.code));
        // Nothing was initialised, so nothing is finalised.
        EXPECT_TRUE(Calls("DDSysFini").empty());
    }
}

TEST_F(DeviceManagerTest, FinalizeFailureThrowsAndKeepsTheLibrary) {
    Load(Card(30000) + "hub DDSysFini results 0x1300");
    SDDeviceManager manager;
    EXPECT_TRUE(ThrowsError([&] { manager.Finalize(); }, 0, 98, 0x1300));
    EXPECT_TRUE(Calls("FreeLibrary").empty());
}

TEST_F(DeviceManagerTest, WrappersThrowTheirLocationWithTheResult) {
    Load(Card(30000) +
         "hub DDChkSDCard results 0x1200\nhub DDEnumSDDrive results 0x1201\n"
         "hub DDFini results 0x1202\nhub DDReadPT results 0x1203\nhub DDWritePT results 0x1204\n"
         "hub DDLockDrive results 0x1205\nhub DDUnlockDrive results 0x1206\n"
         "hub DDSecureIdentify results 0x1207\nhub DDInit results 0x1208\n");
    SDDeviceManager manager;
    std::uint16_t status = 0;
    std::uint32_t value = 0;
    char buffer[512];
    EXPECT_TRUE(ThrowsError([&] { manager.ChkSDCard(kDriveE, &status); }, 0, 174, 0x1200));
    EXPECT_TRUE(ThrowsError([&] { manager.EnumSDDrive(&value); }, 0, 165, 0x1201));
    EXPECT_TRUE(ThrowsError([&] { manager.Fini(1); }, 0, 120, 0x1202));
    EXPECT_TRUE(ThrowsError([&] { manager.ReadPT(buffer, 1, 0, 1); }, 0, 143, 0x1203));
    EXPECT_TRUE(ThrowsError([&] { manager.WritePT(buffer, 1, 0, 1); }, 0, 149, 0x1204));
    EXPECT_TRUE(ThrowsError([&] { manager.LockDrive(1); }, 0, 186, 0x1205));
    EXPECT_TRUE(ThrowsError([&] { manager.UnlockDrive(1); }, 0, 194, 0x1206));
    EXPECT_TRUE(ThrowsError([&] { manager.SecureIdentify(&value, 1); }, 0, 200, 0x1207));
    EXPECT_TRUE(ThrowsError([&] { manager.Init(&value, kDriveE); }, 0, 114, 0x1208));
}

TEST_F(DeviceManagerTest, LockRefusalIsAnAnswerNotAnError) {
    Load(Card(30000) + "hub DDLockDrive results 4102 0");
    SDDeviceManager manager;
    EXPECT_EQ(manager.LockDrive(1), 1);
    EXPECT_EQ(manager.LockDrive(1), 0);
}

TEST_F(DeviceManagerTest, IdentifyIsTriedTwiceBeforeItFails) {
    struct Case {
        const char* results;
        bool succeeds;
        std::size_t calls;
    };
    for (const Case& c : {Case{"0x1234 0", true, 2}, Case{"0x1234 0x1235 0", false, 2}, Case{"0", true, 1}}) {
        SCOPED_TRACE(c.results);
        Load(Card(30000) + "hub DDIdentify results " + c.results);
        SDDeviceManager manager;
        SDCardInfo card;
        if (c.succeeds) {
            manager.Identify(card, 0x105);
            EXPECT_EQ(card.totalSectors, 30000u);
        } else {
            EXPECT_TRUE(ThrowsError([&] { manager.Identify(card, 0x105); }, 0, 137, 0x1235));
        }
        EXPECT_EQ(Calls("DDIdentify").size(), c.calls);
    }
}

} // namespace
