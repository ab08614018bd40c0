// The silent format as a user installs it, with our CARDHUB.DLL: cards of the
// SD bus and of USB readers formatted, and no run of Cardwell.exe /s X:
// changing a drive that is not an SD card drive, the system disk least of all.
#include "device_writes.h"
#include "hub_run_fixture.h"
#include "test_files.h"
#include "text.h"

namespace {

struct SilentCase {
    const char* name;
    const char* attach;
    const wchar_t* image; // in CARDWELL_FORMAT_OUT, checked with fsck.fat afterwards
};

const SilentCase kSilentCases[] = {
    {"SdHostCard", "drive E attach sd-slot\n", L"hub-silent-sd.img"},
    {"UsbReaderCard", "drive E attach card-reader\n", L"hub-silent-usb.img"},
};

class HubSilentTest : public HubRunTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(HubSilentTest, FormatsTheCardOfAnSdCardDrive) {
    const SilentCase& c = GetParam();
    ASSERT_FALSE(FormatOut().empty()) << "CARDWELL_FORMAT_OUT names the folder for the images";
    const CardImage card(FormatOut() + c.image);
    ASSERT_TRUE(card.Create(kCard2GB));
    // The partition table's sector, which a format rewrites.
    const std::vector<std::uint8_t> before = card.Read(0, 512);

    EXPECT_EQ(RunSilently(L"/s E:", Scenario(kSystemDisk + CardIn('E', 1, card) + c.attach)), 0u);

    EXPECT_NE(card.Read(0, 512), before);
    EXPECT_FALSE(Calls("WriteFile disk:1").empty());
    // Found and identified through our library, which reached the devices itself.
    EXPECT_EQ(Calls("LoadLibraryExW " + Narrow(DistributionFolder().c_str()) + "CARDHUB.DLL").size(), 1u);
    EXPECT_FALSE(Calls("DeviceIoControl volume:E IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS").empty());
    EXPECT_EQ(WritesReaching(Log(), "C", {9}), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Hub, HubSilentTest, ::testing::ValuesIn(kSilentCases),
                         [](const ::testing::TestParamInfo<SilentCase>& info) { return info.param.name; });

TEST_F(HubRunTest, TheSystemDiskIsNeverFormatted) {
    const CardImage system = Card(L"system.img");
    const CardImage card = Card(L"card.img");
    const std::uint64_t before = system.Digest();
    const std::string lines = CardIn('C', 9, system) + "drive C attach fixed-disk\n" + CardIn('E', 1, card) +
                              "drive E attach sd-slot\n";
    EXPECT_EQ(RunSilently(L"/s C:", Scenario(lines)), 128u);
    EXPECT_EQ(system.Digest(), before);
    EXPECT_EQ(WritesReaching(Log(), "CE", {1, 9}), std::vector<std::string>());
    EXPECT_TRUE(NothingWritten());
}

TEST_F(HubRunTest, AWriteProtectedCardIsLeftAlone) {
    const CardImage card = Card(L"card.img");
    const std::uint64_t before = card.Digest();
    const std::string lines = kSystemDisk + CardIn('E', 1, card) + "drive E attach sd-slot\ndisk 1 write-protected\n";
    EXPECT_EQ(RunSilently(L"/s E:", Scenario(lines)), 129u);
    EXPECT_EQ(card.Digest(), before);
    EXPECT_TRUE(NothingWritten());
    // The card's volume is opened for its SD commands only: never locked nor dismounted.
    EXPECT_TRUE(Calls("DeviceIoControl volume:E FSCTL").empty());
    EXPECT_EQ(WritesReaching(Log(), "C", {9}), std::vector<std::string>());
}

// What E: holds, and whether it is an SD card drive: the silent format of E:
// changes no other drive, and none at all when E: is none.
struct GuardCase {
    const char* name;
    const char* lines; // after the system disk C: and disk 1 in E:
    bool sdCardDrive;
    DWORD code; // of Cardwell.exe /s E:
};

const GuardCase kGuardCases[] = {
    {"SdHostCard", "drive E attach sd-slot\n", true, 0},
    {"UsbReaderCard", "drive E attach card-reader\n", true, 0},
    {"MarkedReaderOfAnUnknownProduct", "drive E attach card-reader usbstor-sd\ndisk 1 product USB3.0 CRW-SD\n", true,
     0},
    {"WriteProtectedCard", "drive E attach sd-slot\ndisk 1 write-protected\n", true, 129},
    {"EmptyReaderSlot", "drive E attach card-reader\ndisk 1 media absent\n", false, 128},
    {"CardPulled", "drive E attach card-reader\ndisk 1 pull-after-writes 0\n", false, 128},
    {"UsbStick", "drive E attach usb-stick\n", false, 128},
    {"UsbHardDisk", "drive E attach usb-disk\n", false, 128},
    {"VolumeOnTwoDisks", "drive E attach card-reader\ndisk 2 sectors 65536\ndrive E spans 2\n", false, 128},
    {"Floppy", "drive E attach card-reader\ndisk 1 floppy\n", false, 128},
    {"DiskWithAFixedVolume", "drive E attach sd-slot\ndisk 1 bus sd\ndrive D disk 1\ndrive D attach fixed-disk\n",
     false, 128},
    {"ReaderOnAnotherBus", "drive E attach card-reader\ndisk 1 bus sata\n", false, 128},
    {"WindowsOnTheCard", "drive E attach sd-slot\nwindows-on E\n", false, 128},
};

class HubGuardTest : public HubRunTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(HubGuardTest, NoRunChangesADriveThatIsNoSdCardDrive) {
    const GuardCase& c = GetParam();
    const std::string lines = kSystemDisk + "disk 1 sectors 65536\ndrive E disk 1\n" + c.lines;
    EXPECT_EQ(RunSilently(L"/s E:", Scenario(lines)), c.code);
    const std::vector<std::string> log = Log();
    if (c.sdCardDrive)
        EXPECT_EQ(WritesReaching(log, "CD", {2, 9}), std::vector<std::string>());
    else
        EXPECT_EQ(WritesReaching(log, "CDE", {1, 2, 9}), std::vector<std::string>());
    EXPECT_EQ(Calls("WriteFile").empty(), c.code != 0);
    // The system disk is refused in every one of these machines.
    EXPECT_EQ(RunSilently(L"/s C:", Scenario(lines)), 128u);
    EXPECT_EQ(WritesReaching(Log(), "CDE", {1, 2, 9}), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Hub, HubGuardTest, ::testing::ValuesIn(kGuardCases),
                         [](const ::testing::TestParamInfo<GuardCase>& info) { return info.param.name; });

} // namespace
