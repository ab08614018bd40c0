// The scenario language: what it accepts, and how a bad line is reported.
#include "sim_fixture.h"
#include "temp_folder.h"
#include "whole_file.h"

namespace {

class ScenarioTest : public SimTest {};

TEST_F(ScenarioTest, EveryStatementLoads) {
    TempFolder folder;
    ASSERT_TRUE(WriteWhole(folder.File(L"c.img"), std::vector<std::uint8_t>(64 * 512)));
    const std::string scenario =
        "# a machine with two cards\r\n"
        "system nt 5 1 2600           # comments after statements\r\n"
        "disk 1 sectors 3862528\n"
        "disk 2 file " + folder.FileText(L"c.img") + "\n"
        "disk 1 write-protected\n"
        "disk 1 pull-after-writes 5\n"
        "disk 1 reports 4294968296\n"
        "disk 1 hold-after-writes 3\n"
        "disk 2 hold-after-writes 0 for 600000\n"
        "  drive e disk 1\n"
        "drive E held\n"
        "drive E not-sd\n"
        "drive E bios-unit 0x80\n"
        "drive F disk 2\n"
        "disk 1 bus usb\n"
        "disk 2 bus 0x11\n"
        "disk 1 removable-media no\n"
        "disk 1 vendor Generic-\n"
        "disk 1 product SD/MMC/MS PRO\n"
        "disk 2 media absent\n"
        "disk 2 media present\n"
        "disk 2 floppy\n"
        "drive F spans 1\n"
        "windows-on F\n"
        "disk 1 csd 1.0 c-size 4095 c-size-mult 7 read-bl-len 10 sector-size 31\n"
        "disk 2 csd 2.0 sector-size 127 c-size 122063\n"
        "disk 2 csd structure 3\n"
        "disk 1 scr none\n"
        "disk 1 sd-status protected-area 0xFFFFFFFF\n"
        "disk 1 sd-data secure pattern 0xFF\n"
        "disk 1 sd-data mid bytes 00112233aabbccdd\n"
        "disk 2 sd-data challenge bytes 01\n"
        "disk 1 sd-answer-header 9 data-size 4096\n"
        "disk 1 sd-answer-header 9 direction write\n"
        "disk 2 sd-answer-header 45 direction read\n"
        "drive F volume {01234567-89ab-cdef-0123-456789ABCDEF}\n"
        "fail IOCTL_SFFDISK_DEVICE_COMMAND volume index 51 after 1 times 2\n"
        "fail IOCTL_DISK_IS_WRITABLE\n"
        "fail IOCTL_STORAGE_QUERY_PROPERTY disk\n"
        "fail CreateFileA volume\n"
        "fail GetVolumeNameForVolumeMountPointW\n"
        "\n"
        "hub DDIdentify results 0x1234 0\n"
        "hub DDInit handle 0\n"
        "hub drive E protected 40000 heads 128 spt 63 bytes-per-sector 1024 status 0x3\n"
        "hub mask 0x10\n"
        "hub missing DDReadPT\n"
        "library missing\n"
        "fail FSCTL_LOCK_VOLUME disk\n"
        "fail VirtualAlloc after 2\n"
        "fail CreateFileW vwin32 times 2 after 1\n"
        "fail vwin32:0x084B\n"
        "fail OpenProcessToken\n"
        "fail GetTokenInformation after 1\n"
        "fail AllocateAndInitializeSid\n"
        "fail CreateThread times 1\n"
        "fail CreateProcessW\n"
        "user standard\n"
        "user admin\n"
        "user windows-folder C:\\users\\card\\WINDOWS\n"
        "token length-query-succeeds\n"
        "log " + folder.FileText(L"calls.log") + "\n";
    EXPECT_EQ(m_sim.TryLoad(scenario), 0);
    // The file-backed disk gets its size from the image.
    EXPECT_EQ(DiskSize(Open(L"\\\\.\\PhysicalDrive2").Get()), 64u * 512);
}

TEST_F(ScenarioTest, ABadLineIsNamedAndNothingIsLoaded) {
    m_sim.Load("system nt 5 1 2600\ndisk 1 sectors 100\ndrive E disk 1\n");
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"system nt 5 1", 1},
        {"# comment\n\nsystem os2 1 0 0", 3},
        {"system 9x 4 256 2222", 1}, // 9x packs the version into bytes
        {"disk 1 sectors 0", 1},
        {"disk 1 sectors 4294967296", 1},
        {"disk 1 sectors 12abc", 1},
        {"disk 100 sectors 10", 1},
        {"disk 1 sectors 10\ndisk 1 sectors 10", 2},
        {"disk 1 write-protected", 1}, // before the disk is defined
        {"disk 1 sectors 10\ndisk 1 pull-after-writes", 2},
        {"disk 1 sectors 10\ndisk 1 reports", 2},
        {"disk 1 sectors 10\ndisk 1 reports 0x40000000000000", 2}, // its bytes pass 2^63
        {"disk 1 sectors 10\ndisk 1 reports 9", 1},                // less than it holds: found when built
        {"disk 1 sectors 0x10 # fine\ndrive E disk 2", 2},
        {"disk 1 sectors 10\ndrive EE disk 1", 2},
        {"disk 1 sectors 10\ndrive E disk 1\ndrive E sideways", 3},
        {"disk 1 sectors 10\ndrive E held", 2},
        {"disk 1 sectors 10\ndrive E disk 1\ndrive E bios-unit 0x100", 3},
        {"hub DDFoo results 1", 1},
        {"hub DDInit results", 1},
        {"hub DDInit results 0x1G", 1},
        {"hub DDIdentify handle 5", 1},
        {"hub drive E heads 4", 1}, // no drive E yet
        {"disk 1 sectors 10\ndrive E disk 1\nhub drive E bytes-per-sector 1000", 3},
        {"disk 1 sectors 10\ndrive E disk 1\nhub drive E heads", 3},
        {"disk 1 sectors 10\ndrive E disk 1\nhub drive E heads 0x10000", 3},
        {"hub missing DDNothing", 1},
        {"hub mask", 1},
        {"fail NoSuchCall", 1},
        {"fail VirtualAlloc volume", 1},    // not a device request
        {"fail FSCTL_LOCK_VOLUME vwin32", 1},
        {"fail WriteFile after", 1},
        {"fail WriteFile times 0", 1},
        {"fail WriteFile disk after 1 times 2 extra", 1},
        {"fail WriteFile after 1 times 2 after 3", 1},
        {"library present", 1},
        {"log", 1},
        {"log \\\\.\\PhysicalDrive0", 1},
        {"disk 1 file Z:\\dev\\null", 1},   // the device trees Wine maps
        {"disk 1 file /proc/self/mem", 1},
        {"disk 1 file \\\\.\\PhysicalDrive0", 1},
        {"disk 1 file \\\\server\\share\\card.img", 1},
        {"system nt 5 1 2600\ndisk 1 file Z:\\nonexistent\\card.img", 2}, // found when the disk is built
        {"disk 1 sectors 10\ndisk 1 hold-after-writes", 2},
        {"disk 1 sectors 10\ndisk 1 hold-after-writes 1 for", 2},
        {"disk 1 sectors 10\ndisk 1 hold-after-writes 1 for 600001", 2}, // nothing waits that long
        {"disk 1 sectors 10\ndisk 1 hold-after-writes 1 until 5", 2},
        {"disk 1 hold-after-writes 1", 1},
        {"user root", 1},
        {"user", 1},
        {"user admin standard", 1},
        {"user windows-folder", 1},
        {"user windows-folder \\\\.\\PhysicalDrive0", 1},
        {"token length-query-fails", 1},
        {"fail CreateThread disk", 1},
        {"disk 1 sectors 10\ndisk 1 bus firewire", 2},
        {"disk 1 sectors 10\ndisk 1 bus 0x80", 2},
        {"disk 1 sectors 10\ndisk 1 bus", 2},
        {"disk 1 sectors 10\ndisk 1 csd 3.0 c-size 1", 2},
        {"disk 1 sectors 10\ndisk 1 csd 1.0 c-size 4096 c-size-mult 7 read-bl-len 9", 2},
        {"disk 1 sectors 10\ndisk 1 csd 1.0 c-size 10 c-size-mult 8 read-bl-len 9", 2},
        {"disk 1 sectors 10\ndisk 1 csd 1.0 c-size 10 c-size-mult 1 read-bl-len 16", 2},
        {"disk 1 sectors 10\ndisk 1 csd 1.0 c-size 10 c-size-mult 1", 2},     // READ_BL_LEN missing
        {"disk 1 sectors 10\ndisk 1 csd 2.0 c-size 10 c-size-mult 1", 2},     // 2.0 has no C_SIZE_MULT
        {"disk 1 sectors 10\ndisk 1 csd 2.0 c-size 10 read-bl-len 9", 2},
        {"disk 1 sectors 10\ndisk 1 csd 2.0 c-size 0x400000", 2},
        {"disk 1 sectors 10\ndisk 1 csd 2.0 c-size 1 c-size 2", 2},
        {"disk 1 sectors 10\ndisk 1 csd 2.0 c-size", 2},
        {"disk 1 sectors 10\ndisk 1 csd 2.0 sector-size 128 c-size 1", 2},
        {"disk 1 sectors 10\ndisk 1 csd 2.0", 2},
        {"disk 1 sectors 10\ndisk 1 csd structure 1", 2},
        {"disk 1 sectors 10\ndisk 1 csd structure 4", 2},
        {"disk 1 sectors 10\ndisk 1 scr off", 2},
        {"disk 1 sectors 10\ndisk 1 sd-status protected-area 0x100000000", 2},
        {"disk 1 sectors 10\ndisk 1 sd-status size 1", 2},
        {"disk 1 sectors 10\ndisk 1 sd-data keys pattern 1", 2},
        {"disk 1 sectors 10\ndisk 1 sd-data mid pattern 256", 2},
        {"disk 1 sectors 10\ndisk 1 sd-data mid bytes 123", 2},
        {"disk 1 sectors 10\ndisk 1 sd-data mid bytes 12xy", 2},
        {"disk 1 sectors 10\ndisk 1 sd-data mid bytes", 2},
        {"disk 1 sectors 10\ndisk 1 sd-answer-header 256 data-size 1", 2},
        {"disk 1 sectors 10\ndisk 1 sd-answer-header 9 data-size 0x100000000", 2},
        {"disk 1 sectors 10\ndisk 1 sd-answer-header 9 direction both", 2},
        {"disk 1 sectors 10\ndisk 1 sd-answer-header 9 bytes 16", 2},
        {"disk 1 sectors 10\ndisk 1 sd-answer-header 9 data-size", 2},
        {"disk 1 csd 2.0 c-size 1", 1},
        {"disk 1 sectors 10\ndrive E disk 1\ndrive E volume {1234}", 3},
        {"disk 1 sectors 10\ndrive E disk 1\ndrive E volume 01234567-89ab-cdef-0123-456789abcdef", 3},
        {"disk 1 sectors 10\ndrive E disk 1\ndrive E volume {01234567-89ab-cdef-0123-456789abcdeg}", 3},
        {"fail IOCTL_SFFDISK_DEVICE_COMMAND disk", 1},
        {"fail IOCTL_SFFDISK_DEVICE_COMMAND index 64", 1},
        {"fail IOCTL_SFFDISK_DEVICE_COMMAND index 9 index 13", 1},
        {"fail IOCTL_SFFDISK_DEVICE_COMMAND index", 1},
        {"fail WriteFile index 9", 1},
        {"reboot", 1},
        {"disk 1 sectors 10\ndisk 1 removable-media maybe", 2},
        {"disk 1 sectors 10\ndisk 1 vendor", 2},
        {"disk 1 sectors 10\ndisk 1 vendor Generic-X", 2},        // INQUIRY has 8 vendor characters
        {"disk 1 sectors 10\ndisk 1 product SD/MMC/MS PRO CRW", 2}, // and 16 product characters
        {"disk 1 sectors 10\ndisk 1 media gone", 2},
        {"disk 1 sectors 10\ndisk 1 floppy 3.5", 2},
        {"disk 1 sectors 10\ndrive E disk 1\ndrive E spans 2", 3},   // no disk 2
        {"disk 1 sectors 10\ndrive E disk 1\ndrive E spans 1", 3},   // its own
        {"disk 1 sectors 10\ndisk 2 sectors 10\ndrive E disk 1\ndrive E spans 2 2", 4},
        {"disk 1 sectors 10\ndrive E disk 1\ndrive E spans", 3},
        {"disk 2 sectors 10\ndrive E disk 2\ndrive E attach card-reader lun 2", 3}, // no slot of its before it
        {"disk 9 sectors 10\ndrive E disk 9\ndrive E attach card-reader lun 8", 3},
        {"disk 2 sectors 10\ndrive E disk 2\ndrive E attach sd-slot lun 1", 3},
        {"disk 2 sectors 10\ndrive E disk 2\ndrive E attach card-reader lun", 3},
        {"windows-on", 1},
        {"windows-on CD", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_sim.TryLoad(c.text), c.line) << c.text;

    // The machine from before answers still, with its log.
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(::GetVersionExW(&version));
    EXPECT_EQ(version.dwMajorVersion, 5u);
    EXPECT_TRUE(Open(L"\\\\.\\E:").IsValid());
    EXPECT_THROW(m_sim.Load("disk 1 sectors 10\nbad"), std::invalid_argument);
}

} // namespace
