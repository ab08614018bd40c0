// A card drive as the card library finds and opens it: the bus of its
// physical drive, its write protection, its volume name, transfers past
// 4 GiB, and the machine installed into a library the test loaded.
#include <windows.h>
#include <winioctl.h>

#include <cctype>

#include "probe_library.h"
#include "sd_record.h"
#include "sim_fixture.h"

namespace {

const char kCards[] =
    "disk 1 sectors 30000\n"
    "disk 2 sectors 30000\n"
    "drive E disk 1\n"
    "drive F disk 2\n";

constexpr DWORD kBusTypeOffset = 28; // in STORAGE_DEVICE_DESCRIPTOR

class SdDriveTest : public SimTest {
protected:
    // Opens a device as the card library does.
    static UniqueHandle OpenA(const std::string& path) {
        return UniqueHandle(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    }

    // The name GetVolumeNameForVolumeMountPointA gives, or empty with the error.
    static std::string VolumeName(const char* mountPoint, DWORD& error, DWORD size = 255) {
        char name[256] = {};
        error = ::GetVolumeNameForVolumeMountPointA(mountPoint, name, size) ? NO_ERROR : ::GetLastError();
        return name;
    }
    static std::string VolumeName(const char* mountPoint) {
        DWORD error = 0;
        const std::string name = VolumeName(mountPoint, error);
        EXPECT_EQ(error, NO_ERROR) << mountPoint;
        return name;
    }
    static std::string WithoutBackslash(std::string name) {
        if (!name.empty() && name.back() == '\\')
            name.pop_back();
        return name;
    }
    // The disk number behind a volume handle; 0 when the request fails.
    static DWORD DeviceNumber(HANDLE volume) {
        STORAGE_DEVICE_NUMBER number = {};
        return Control(volume, IOCTL_STORAGE_GET_DEVICE_NUMBER, &number, sizeof number) == NO_ERROR
                   ? number.DeviceNumber
                   : 0;
    }
};

// The query the card library makes: the standard device property, into a zeroed 4 KiB buffer.
DWORD QueryProperty(HANDLE device, std::vector<std::uint8_t>& answer, DWORD& returned,
                    STORAGE_QUERY_TYPE type = PropertyStandardQuery,
                    STORAGE_PROPERTY_ID property = StorageDeviceProperty, DWORD querySize = 12) {
    std::uint8_t query[12] = {};
    PutLE32(query, property);
    PutLE32(query + 4, type);
    answer.assign(answer.size(), 0);
    return ::DeviceIoControl(device, IOCTL_STORAGE_QUERY_PROPERTY, query, querySize, answer.data(),
                             static_cast<DWORD>(answer.size()), &returned, nullptr)
               ? NO_ERROR
               : ::GetLastError();
}

TEST_F(SdDriveTest, ThePhysicalDriveNamesItsBus) {
    struct Case {
        const char* bus;
        DWORD type;
    };
    const Case cases[] = {
        {"", 12}, {"disk 1 bus sd", 12}, {"disk 1 bus usb", 7}, {"disk 1 bus mmc", 13},
        {"disk 1 bus ata", 3}, {"disk 1 bus 0x11", 0x11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bus);
        m_sim.Load(std::string(kCards) + c.bus);
        // The volume passes the query down to its disk.
        for (const char* path : {"\\\\.\\PhysicalDrive1", "\\\\.\\E:"}) {
            const UniqueHandle device = OpenA(path);
            std::vector<std::uint8_t> answer(4096);
            DWORD returned = 0;
            ASSERT_EQ(QueryProperty(device.Get(), answer, returned), NO_ERROR) << path;
            EXPECT_EQ(returned, sizeof(STORAGE_DEVICE_DESCRIPTOR));
            EXPECT_EQ(GetLE32(&answer[kBusTypeOffset]), c.type) << path;
        }
        // The other card keeps the SD bus.
        std::vector<std::uint8_t> answer(4096);
        DWORD returned = 0;
        ASSERT_EQ(QueryProperty(OpenA("\\\\.\\PhysicalDrive2").Get(), answer, returned), NO_ERROR);
        EXPECT_EQ(GetLE32(&answer[kBusTypeOffset]), 12u);
    }
    EXPECT_EQ(m_sim.Calls("DeviceIoControl disk:1")[0], "DeviceIoControl disk:1 IOCTL_STORAGE_QUERY_PROPERTY");
}

TEST_F(SdDriveTest, ThePropertyQueryAnswersOnlyWhatItKnows) {
    m_sim.Load(kCards);
    const UniqueHandle disk = OpenA("\\\\.\\PhysicalDrive1");
    std::vector<std::uint8_t> answer(4096);
    DWORD returned = 0;
    EXPECT_EQ(QueryProperty(disk.Get(), answer, returned, PropertyExistsQuery), NO_ERROR);
    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(QueryProperty(disk.Get(), answer, returned, PropertyStandardQuery, StorageAdapterProperty),
              DWORD(ERROR_INVALID_FUNCTION));
    EXPECT_EQ(QueryProperty(disk.Get(), answer, returned, PropertyStandardQuery, StorageDeviceProperty, 4),
              DWORD(ERROR_INVALID_PARAMETER));
    // Room for the header only: what fits, which says how large the whole is.
    answer.resize(8);
    ASSERT_EQ(QueryProperty(disk.Get(), answer, returned), NO_ERROR);
    EXPECT_EQ(returned, 8u);
    EXPECT_EQ(GetLE32(&answer[4]), sizeof(STORAGE_DEVICE_DESCRIPTOR));
    answer.resize(4);
    EXPECT_EQ(QueryProperty(disk.Get(), answer, returned), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(SdDriveTest, TheVolumeAnswersWhetherItIsWritable) {
    struct Case {
        const char* card;
        DWORD error;
    };
    const Case cases[] = {
        {"", NO_ERROR},
        {"disk 1 write-protected", ERROR_WRITE_PROTECT},
        {"fail IOCTL_DISK_IS_WRITABLE volume", ERROR_INVALID_FUNCTION},
        {"disk 1 pull-after-writes 0", ERROR_NOT_READY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        m_sim.Load(std::string(kCards) + c.card);
        const UniqueHandle volume = OpenA(WithoutBackslash(VolumeName("e:\\")));
        ASSERT_TRUE(volume.IsValid());
        DWORD returned = 0;
        const BOOL writable = ::DeviceIoControl(volume.Get(), IOCTL_DISK_IS_WRITABLE, nullptr, 0, nullptr, 0,
                                                &returned, nullptr);
        EXPECT_EQ(writable ? NO_ERROR : ::GetLastError(), c.error);
        EXPECT_EQ(m_sim.Calls("DeviceIoControl volume:E").at(0),
                  std::string("DeviceIoControl volume:E IOCTL_DISK_IS_WRITABLE") + (c.error ? " -> fail" : ""));
    }
}

TEST_F(SdDriveTest, EachDriveHasAVolumeNameThatOpensItsVolume) {
    m_sim.Load(kCards);
    const std::string e = VolumeName("e:\\");
    const std::string f = VolumeName("F:\\");
    for (const std::string& name : {e, f}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(name.size(), 49u);
        EXPECT_EQ(name.substr(0, 10), "\\\\?\\Volume");
        EXPECT_TRUE(IsBracedGuid(Widen(name.substr(10, 38))));
        EXPECT_EQ(name.back(), '\\');
    }
    EXPECT_NE(e, f);
    wchar_t wide[64] = {};
    ASSERT_TRUE(::GetVolumeNameForVolumeMountPointW(L"e:\\", wide, 64));
    EXPECT_EQ(Narrow(wide), e);
    // The same drive has the same name from one machine to the next.
    m_sim.Load(kCards);
    EXPECT_EQ(VolumeName("e:\\"), e);

    // Without its trailing backslash the name opens the volume, in any case and
    // through either call; with it, it would be the root folder, which is no device.
    std::string upper = WithoutBackslash(e);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(DeviceNumber(OpenA(WithoutBackslash(e)).Get()), 1u);
    EXPECT_EQ(DeviceNumber(OpenA(upper).Get()), 1u);
    EXPECT_EQ(DeviceNumber(Open(Widen(WithoutBackslash(f)).c_str()).Get()), 2u);
    EXPECT_EQ(DeviceNumber(OpenA("\\\\.\\" + WithoutBackslash(f).substr(4)).Get()), 2u);
    EXPECT_FALSE(OpenA(e).IsValid());
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    const std::vector<std::string> opened = m_sim.Calls("CreateFileA");
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened[0], "CreateFileA " + WithoutBackslash(e) + " access=0xC0000000 share=0x3 disposition=3 flags=0x0");
    EXPECT_EQ(m_sim.Calls("CloseHandle volume:E").size(), 2u);
}

TEST_F(SdDriveTest, AVolumeNameTheScenarioGivesOrChanges) {
    const std::string given = "\\\\?\\Volume{01234567-89ab-cdef-0123-456789ABCDEF}";
    m_sim.Load(std::string(kCards) + "drive F volume {01234567-89ab-cdef-0123-456789ABCDEF}\n");
    EXPECT_EQ(VolumeName("f:\\"), given + "\\");
    const UniqueHandle early = OpenA(given);
    ASSERT_TRUE(early.IsValid());

    // Another card in F: brings another name; the old one opens nothing, an open handle stays.
    const std::string changed = "\\\\?\\Volume{fedcba98-7654-3210-fedc-ba9876543210}";
    m_sim.Control("drive F volume {fedcba98-7654-3210-fedc-ba9876543210}");
    EXPECT_EQ(VolumeName("f:\\"), changed + "\\");
    EXPECT_FALSE(OpenA(given).IsValid());
    EXPECT_EQ(DeviceNumber(OpenA(changed).Get()), 2u);
    EXPECT_EQ(DeviceNumber(early.Get()), 2u);
}

TEST_F(SdDriveTest, VolumeNamesAreRefusedAsTheSystemRefusesThem) {
    m_sim.Load(std::string(kCards) + "fail GetVolumeNameForVolumeMountPointA after 3 times 1");
    struct Case {
        const char* mountPoint;
        DWORD size;
        DWORD error;
    };
    const Case cases[] = {
        {"g:\\", 255, ERROR_FILE_NOT_FOUND}, // no drive there
        {"e:", 255, ERROR_INVALID_NAME},     // the call wants the trailing backslash
        {"e:\\", 49, ERROR_FILENAME_EXCED_RANGE},
        {"e:\\", 50, NO_ERROR},
        {"e:\\", 50, ERROR_NOT_READY},       // the rule's one failure
        {"e:\\", 50, NO_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mountPoint) + " " + std::to_string(c.size));
        DWORD error = 0;
        VolumeName(c.mountPoint, error, c.size);
        EXPECT_EQ(error, c.error);
    }
    const std::vector<std::string> expected = {
        "GetVolumeNameForVolumeMountPointA g:\\ -> fail", "GetVolumeNameForVolumeMountPointA e: -> fail",
        "GetVolumeNameForVolumeMountPointA e:\\ -> fail", "GetVolumeNameForVolumeMountPointA e:\\",
        "GetVolumeNameForVolumeMountPointA e:\\ -> fail", "GetVolumeNameForVolumeMountPointA e:\\",
    };
    EXPECT_EQ(m_sim.Log(), expected);
}

TEST_F(SdDriveTest, ThePhysicalDriveMovesSectorsPastFourGiB) {
    // 13,000,000 sectors held, and a disk that reports 10,000,000 but holds 30,000.
    m_sim.Load("disk 1 sectors 13000000\ndisk 2 sectors 30000\ndisk 2 reports 10000000\n"
               "drive E disk 1\ndrive F disk 2\n");
    const UniqueHandle disk = OpenA("\\\\.\\PhysicalDrive1");
    ASSERT_TRUE(disk.IsValid());
    for (const std::uint64_t sector : {8388608ull, 12582912ull}) { // 4 GiB; 6 GiB, whose low part has its top bit set
        SCOPED_TRACE(sector);
        m_sim.ClearLog();
        const std::uint64_t offset = sector * 512;
        LONG high = static_cast<LONG>(offset >> 32);
        ::SetLastError(ERROR_GEN_FAILURE);
        EXPECT_EQ(::SetFilePointer(disk.Get(), static_cast<LONG>(offset), &high, FILE_BEGIN), DWORD(offset));
        EXPECT_EQ(::GetLastError(), NO_ERROR);
        EXPECT_EQ(high, LONG(offset >> 32));
        const std::vector<std::uint8_t> out = Pattern(1024, static_cast<std::uint8_t>(sector));
        DWORD done = 0;
        ASSERT_TRUE(::WriteFile(disk.Get(), out.data(), 1024, &done, nullptr));
        std::vector<std::uint8_t> onDisk(1024);
        ASSERT_EQ(m_sim.ReadDisk(1, static_cast<std::uint32_t>(sector), 2, onDisk.data()), 0);
        EXPECT_EQ(onDisk, out);
        std::vector<std::uint8_t> in(1024);
        ASSERT_EQ(ReadAt(disk.Get(), offset, in), NO_ERROR);
        EXPECT_EQ(in, out);
        const std::string at = std::to_string(offset);
        EXPECT_EQ(m_sim.Log()[0], "SetFilePointer disk:1 offset=" + at);
        EXPECT_EQ(m_sim.Log()[1], "WriteFile disk:1 offset=" + at + " bytes=1024");
    }
    // Past what a disk holds the position is taken, the transfer is not.
    const UniqueHandle holdsLess = OpenA("\\\\.\\PhysicalDrive2");
    std::vector<std::uint8_t> sector(512);
    EXPECT_EQ(ReadAt(holdsLess.Get(), 8388608ull * 512, sector), DWORD(ERROR_SECTOR_NOT_FOUND));
}

// A function a library exports; null when it has none of that name.
template <typename Fn>
Fn Export(HMODULE library, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

TEST_F(SdDriveTest, ALibraryTheTestLoadsMeetsTheMachineOnceInstalled) {
    m_sim.Load("disk 1 sectors 9000000\ndrive E disk 1\n");
    UniqueModule library(::LoadLibraryW(kProbeLibraryName));
    ASSERT_TRUE(library);
    const auto volumeName = Export<ProbeVolumeNameFn>(library.Get(), "ProbeVolumeName");
    const auto open = Export<ProbeOpenFn>(library.Get(), "ProbeOpen");
    const auto control = Export<ProbeControlFn>(library.Get(), "ProbeControl");
    const auto seek = Export<ProbeSeekFn>(library.Get(), "ProbeSeek");
    const auto read = Export<ProbeReadFn>(library.Get(), "ProbeRead");
    const auto write = Export<ProbeWriteFn>(library.Get(), "ProbeWrite");
    const auto close = Export<ProbeCloseFn>(library.Get(), "ProbeClose");
    ASSERT_TRUE(volumeName && open && control && seek && read && write && close);
    const std::string name = VolumeName("e:\\");
    {
        const SimMachine::Installation installed = m_sim.InstallInto(library.Get());
        m_sim.ClearLog();
        char given[255] = {};
        ASSERT_TRUE(volumeName("e:\\", given, sizeof given));
        EXPECT_EQ(given, name);
        const HANDLE volume = open(WithoutBackslash(name).c_str());
        ASSERT_NE(volume, INVALID_HANDLE_VALUE);
        std::vector<std::uint8_t> record = SdRecord(kSendCsd, 16);
        DWORD returned = 0;
        EXPECT_TRUE(control(volume, kSdCommandCode, record.data(), 56, record.data(), 56, &returned));
        EXPECT_EQ(returned, 56u);
        EXPECT_TRUE(control(volume, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &returned));
        const HANDLE disk = open("\\\\.\\PhysicalDrive1");
        ASSERT_NE(disk, INVALID_HANDLE_VALUE);
        const std::vector<std::uint8_t> out = Pattern(512, 1);
        std::vector<std::uint8_t> in(512);
        DWORD done = 0;
        LONG high = 1;
        EXPECT_EQ(seek(disk, 0, &high), 0u);
        EXPECT_TRUE(write(disk, out.data(), 512, &done));
        high = 1;
        EXPECT_EQ(seek(disk, 0, &high), 0u);
        EXPECT_TRUE(read(disk, in.data(), 512, &done));
        EXPECT_EQ(in, out);
        EXPECT_TRUE(close(disk));
        EXPECT_TRUE(close(volume));
        const std::string volumePath = WithoutBackslash(name);
        const std::vector<std::string> expected = {
            "GetVolumeNameForVolumeMountPointA e:\\",
            "CreateFileA " + volumePath + " access=0xC0000000 share=0x3 disposition=3 flags=0x0",
            "SDCommand volume:E index=9 class=0 dir=1 type=1 arg=0x00000000 bytes=16",
            "DeviceIoControl volume:E FSCTL_DISMOUNT_VOLUME",
            "CreateFileA \\\\.\\PhysicalDrive1 access=0xC0000000 share=0x3 disposition=3 flags=0x0",
            "SetFilePointer disk:1 offset=4294967296",
            "WriteFile disk:1 offset=4294967296 bytes=512",
            "SetFilePointer disk:1 offset=4294967296",
            "ReadFile disk:1 offset=4294967296 bytes=512",
            "CloseHandle disk:1",
            "CloseHandle volume:E",
        };
        EXPECT_EQ(m_sim.Log(), expected);
    }
    // Uninstalled, the library asks the system, which has no such volume.
    m_sim.ClearLog();
    char given[255] = {};
    EXPECT_FALSE(volumeName("e:\\", given, sizeof given) && given == name);
    EXPECT_TRUE(m_sim.Log().empty());
}

} // namespace
