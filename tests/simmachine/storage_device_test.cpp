// What a disk's devices say of themselves and of their medium: the device
// descriptor's bus, flag and strings by attachment, whether a card is in the
// slot, the media types and their write protection, the disks a volume lies
// on, the sizes, the rights a handle was opened with, and the Windows folders.
#include <windows.h>
#include <winioctl.h>

#include <cstddef>

#include "le_bytes.h"
#include "sd_record.h"
#include "sim_fixture.h"

namespace {

constexpr char kCardInE[] = "disk 1 sectors 30000\ndrive E disk 1\n";

class StorageDeviceTest : public SimTest {
protected:
    static UniqueHandle OpenWith(const wchar_t* path, DWORD access) {
        return UniqueHandle(::CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                          0, nullptr));
    }

    // The error of a request and the bytes it handed back.
    static DWORD Request(HANDLE device, DWORD code, std::vector<std::uint8_t>& answer, DWORD& returned) {
        returned = 0;
        return ::DeviceIoControl(device, code, nullptr, 0, answer.data(), static_cast<DWORD>(answer.size()),
                                 &returned, nullptr)
                   ? NO_ERROR
                   : ::GetLastError();
    }
    static DWORD Request(HANDLE device, DWORD code) {
        std::vector<std::uint8_t> answer(512);
        DWORD returned = 0;
        return Request(device, code, answer, returned);
    }
};

std::uint64_t GetLE64(const std::uint8_t* p) {
    return GetLE32(p) | (std::uint64_t(GetLE32(p + 4)) << 32);
}

// The NUL-terminated string at a descriptor's offset field; empty for offset 0.
std::string DescriptorText(const std::vector<std::uint8_t>& answer, std::size_t offsetField) {
    const std::uint32_t offset = GetLE32(&answer[offsetField]);
    return offset ? std::string(reinterpret_cast<const char*>(&answer[offset])) : std::string();
}

TEST_F(StorageDeviceTest, TheDescriptorSaysWhatTheAttachmentIs) {
    const struct {
        const char* lines;
        DWORD bus;
        bool removable;
        const char* vendor;
        const char* product;
    } cases[] = {
        {"", BusTypeSd, true, "", ""},
        {"drive E attach sd-slot\n", BusTypeSd, true, "", "SD04G"},
        // USB storage pads its INQUIRY fields with spaces.
        {"drive E attach card-reader\n", BusTypeUsb, true, "Generic-", "SD/MMC          "},
        {"drive E attach usb-stick\n", BusTypeUsb, true, "Generic ", "Flash Disk      "},
        {"drive E attach usb-disk\n", BusTypeUsb, false, "Generic ", "External HDD    "},
        {"drive E attach fixed-disk\n", BusTypeAta, false, "", "GENERIC HARD DISK"},
        // The disk's own lines win, before or after the attach line.
        {"disk 1 product MicroSD\ndrive E attach card-reader\ndisk 1 vendor Realtek\n", BusTypeUsb, true,
         "Realtek ", "MicroSD         "},
        {"drive E attach card-reader\ndisk 1 bus sd\ndisk 1 removable-media no\n", BusTypeSd, false, "Generic-",
         "SD/MMC"},
        {"disk 1 bus nvme\ndisk 1 vendor X\n", BusTypeNvme, true, "X", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        m_sim.Load(std::string(kCardInE) + c.lines);
        const UniqueHandle disk = OpenWith(L"\\\\.\\PhysicalDrive1", 0);
        STORAGE_PROPERTY_QUERY query = {};
        std::vector<std::uint8_t> answer(4096);
        DWORD returned = 0;
        ASSERT_TRUE(::DeviceIoControl(disk.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, answer.data(),
                                      4096, &returned, nullptr));
        EXPECT_EQ(returned, GetLE32(&answer[4])); // the whole descriptor, its strings included
        EXPECT_EQ(GetLE32(&answer[offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType)]), c.bus);
        EXPECT_EQ(answer[offsetof(STORAGE_DEVICE_DESCRIPTOR, RemovableMedia)], c.removable ? 1 : 0);
        EXPECT_EQ(DescriptorText(answer, offsetof(STORAGE_DEVICE_DESCRIPTOR, VendorIdOffset)), c.vendor);
        EXPECT_EQ(DescriptorText(answer, offsetof(STORAGE_DEVICE_DESCRIPTOR, ProductIdOffset)), c.product);
    }
    // A buffer of the record alone gets the record, which tells the size it would need.
    m_sim.Load(std::string(kCardInE) + "drive E attach card-reader\n");
    STORAGE_PROPERTY_QUERY query = {};
    std::vector<std::uint8_t> answer(sizeof(STORAGE_DEVICE_DESCRIPTOR));
    DWORD returned = 0;
    ASSERT_TRUE(::DeviceIoControl(OpenWith(L"\\\\.\\E:", 0).Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query,
                                  sizeof query, answer.data(), static_cast<DWORD>(answer.size()), &returned, nullptr));
    EXPECT_EQ(returned, sizeof(STORAGE_DEVICE_DESCRIPTOR));
    EXPECT_EQ(GetLE32(&answer[4]), sizeof(STORAGE_DEVICE_DESCRIPTOR) + 9 + 17);
}

TEST_F(StorageDeviceTest, AnEmptySlotAnswersNotReadyUntilACardArrives) {
    m_sim.Load(std::string(kCardInE) + "drive E attach card-reader\ndisk 1 media absent\n");
    const UniqueHandle disk = OpenWith(L"\\\\.\\PhysicalDrive1", GENERIC_READ);
    const UniqueHandle volume = OpenWith(L"\\\\.\\E:", GENERIC_READ);
    for (const DWORD code : {IOCTL_STORAGE_CHECK_VERIFY2, IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, IOCTL_DISK_GET_LENGTH_INFO,
                             IOCTL_DISK_IS_WRITABLE}) {
        EXPECT_EQ(Request(disk.Get(), code), DWORD(ERROR_NOT_READY)) << std::hex << code;
        EXPECT_EQ(Request(volume.Get(), code), DWORD(ERROR_NOT_READY)) << std::hex << code;
    }
    EXPECT_EQ(Request(volume.Get(), IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS), DWORD(ERROR_NOT_READY));
    // The device itself is there: its number and what it takes.
    EXPECT_EQ(Request(volume.Get(), IOCTL_STORAGE_GET_DEVICE_NUMBER), DWORD(NO_ERROR));
    std::vector<std::uint8_t> types(sizeof(GET_MEDIA_TYPES));
    DWORD returned = 0;
    ASSERT_EQ(Request(disk.Get(), IOCTL_STORAGE_GET_MEDIA_TYPES_EX, types, returned), DWORD(NO_ERROR));
    const std::size_t characteristics = offsetof(GET_MEDIA_TYPES, MediaInfo) +
                                        offsetof(DEVICE_MEDIA_INFO, DeviceSpecific.RemovableDiskInfo.MediaCharacteristics);
    EXPECT_EQ(GetLE32(&types[characteristics]), DWORD(MEDIA_READ_WRITE));

    m_sim.Control("disk 1 media present");
    EXPECT_EQ(Request(disk.Get(), IOCTL_STORAGE_CHECK_VERIFY2), DWORD(NO_ERROR));
    ASSERT_EQ(Request(disk.Get(), IOCTL_STORAGE_GET_MEDIA_TYPES_EX, types, returned), DWORD(NO_ERROR));
    EXPECT_EQ(GetLE32(&types[characteristics]), DWORD(MEDIA_READ_WRITE | MEDIA_CURRENTLY_MOUNTED));
    // A card pulled from the reader leaves it empty again.
    m_sim.Control("disk 1 pull-after-writes 0");
    EXPECT_EQ(Request(volume.Get(), IOCTL_STORAGE_CHECK_VERIFY2), DWORD(ERROR_NOT_READY));
    EXPECT_EQ(m_sim.Calls("DeviceIoControl volume:E IOCTL_STORAGE_CHECK_VERIFY2"),
              std::vector<std::string>(2, "DeviceIoControl volume:E IOCTL_STORAGE_CHECK_VERIFY2 -> fail"));
}

TEST_F(StorageDeviceTest, TheMediaTypesTellTheMediumAndItsProtection) {
    const std::size_t info = offsetof(GET_MEDIA_TYPES, MediaInfo);
    const std::size_t type = info + offsetof(DEVICE_MEDIA_INFO, DeviceSpecific.RemovableDiskInfo.MediaType);
    const std::size_t characteristics =
        info + offsetof(DEVICE_MEDIA_INFO, DeviceSpecific.RemovableDiskInfo.MediaCharacteristics);
    const struct {
        const char* lines;
        DWORD mediaType;
        DWORD characteristics;
    } cases[] = {
        {"", RemovableMedia, MEDIA_READ_WRITE | MEDIA_CURRENTLY_MOUNTED},
        {"disk 1 write-protected\n", RemovableMedia, MEDIA_READ_ONLY | MEDIA_WRITE_PROTECTED | MEDIA_CURRENTLY_MOUNTED},
        {"disk 1 removable-media no\n", FixedMedia, MEDIA_READ_WRITE | MEDIA_CURRENTLY_MOUNTED},
        {"disk 1 floppy\n", F3_1Pt44_512, MEDIA_READ_WRITE | MEDIA_CURRENTLY_MOUNTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        m_sim.Load(std::string(kCardInE) + c.lines);
        std::vector<std::uint8_t> answer(sizeof(GET_MEDIA_TYPES));
        DWORD returned = 0;
        ASSERT_EQ(Request(OpenWith(L"\\\\.\\E:", 0).Get(), IOCTL_STORAGE_GET_MEDIA_TYPES_EX, answer, returned),
                  DWORD(NO_ERROR));
        EXPECT_EQ(returned, sizeof(GET_MEDIA_TYPES));
        EXPECT_EQ(GetLE32(&answer[0]), DWORD(FILE_DEVICE_DISK));
        EXPECT_EQ(GetLE32(&answer[4]), 1u);
        EXPECT_EQ(GetLE32(&answer[type]), c.mediaType);
        EXPECT_EQ(GetLE32(&answer[characteristics]), c.characteristics);
    }
    std::vector<std::uint8_t> small(sizeof(GET_MEDIA_TYPES) - 1);
    DWORD returned = 0;
    EXPECT_EQ(Request(OpenWith(L"\\\\.\\E:", 0).Get(), IOCTL_STORAGE_GET_MEDIA_TYPES_EX, small, returned),
              DWORD(ERROR_BAD_LENGTH));
}

TEST_F(StorageDeviceTest, AVolumeNamesTheDisksItLiesOn) {
    m_sim.Load("disk 1 sectors 30000\ndisk 2 sectors 40000\ndisk 3 sectors 50000\ndrive E disk 1\n"
               "drive F disk 2\ndrive F spans 3 1\n");
    const auto extents = [&](const wchar_t* path, std::size_t bytes, DWORD& error) {
        std::vector<std::uint8_t> answer(bytes);
        DWORD returned = 0;
        error = Request(OpenWith(path, 0).Get(), IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, answer, returned);
        answer.resize(returned);
        return answer;
    };
    const auto disk = [](const std::vector<std::uint8_t>& answer, std::size_t i) {
        return GetLE32(&answer[offsetof(VOLUME_DISK_EXTENTS, Extents) + i * sizeof(DISK_EXTENT)]);
    };
    const auto length = [](const std::vector<std::uint8_t>& answer, std::size_t i) {
        return GetLE64(&answer[offsetof(VOLUME_DISK_EXTENTS, Extents) + i * sizeof(DISK_EXTENT) +
                               offsetof(DISK_EXTENT, ExtentLength)]);
    };
    DWORD error = 0;
    std::vector<std::uint8_t> one = extents(L"\\\\.\\E:", 1024, error);
    ASSERT_EQ(error, DWORD(NO_ERROR));
    ASSERT_EQ(one.size(), sizeof(VOLUME_DISK_EXTENTS));
    EXPECT_EQ(GetLE32(&one[0]), 1u);
    EXPECT_EQ(disk(one, 0), 1u);
    EXPECT_EQ(length(one, 0), 30000u * 512);

    std::vector<std::uint8_t> three = extents(L"\\\\.\\F:", 1024, error);
    ASSERT_EQ(error, DWORD(NO_ERROR));
    ASSERT_EQ(three.size(), offsetof(VOLUME_DISK_EXTENTS, Extents) + 3 * sizeof(DISK_EXTENT));
    EXPECT_EQ(GetLE32(&three[0]), 3u);
    EXPECT_EQ(disk(three, 0), 2u);
    EXPECT_EQ(disk(three, 1), 3u);
    EXPECT_EQ(disk(three, 2), 1u);
    EXPECT_EQ(length(three, 1), 50000u * 512);
    // Room for one: the count of all and the first.
    std::vector<std::uint8_t> first = extents(L"\\\\.\\F:", sizeof(VOLUME_DISK_EXTENTS), error);
    EXPECT_EQ(error, DWORD(ERROR_MORE_DATA));
    ASSERT_EQ(first.size(), sizeof(VOLUME_DISK_EXTENTS));
    EXPECT_EQ(GetLE32(&first[0]), 3u);
    EXPECT_EQ(disk(first, 0), 2u);
    EXPECT_TRUE(extents(L"\\\\.\\F:", sizeof(VOLUME_DISK_EXTENTS) - 1, error).empty());
    EXPECT_EQ(error, DWORD(ERROR_INSUFFICIENT_BUFFER));
    // A disk is no volume.
    extents(L"\\\\.\\PhysicalDrive1", 1024, error);
    EXPECT_EQ(error, DWORD(ERROR_INVALID_FUNCTION));
}

TEST_F(StorageDeviceTest, TheLengthIsWhatTheDiskReports) {
    m_sim.Load(std::string(kCardInE) + "disk 1 reports 8388608\n");
    for (const wchar_t* path : {L"\\\\.\\PhysicalDrive1", L"\\\\.\\E:"}) {
        std::vector<std::uint8_t> answer(sizeof(GET_LENGTH_INFORMATION));
        DWORD returned = 0;
        ASSERT_EQ(Request(OpenWith(path, GENERIC_READ).Get(), IOCTL_DISK_GET_LENGTH_INFO, answer, returned),
                  DWORD(NO_ERROR));
        EXPECT_EQ(returned, 8u);
        EXPECT_EQ(GetLE64(answer.data()), 8388608ull * 512);
    }
}

TEST_F(StorageDeviceTest, AHandleHasTheRightsItWasOpenedWith) {
    m_sim.Load(kCardInE);
    std::vector<std::uint8_t> sector(512);
    DWORD done = 0;
    // No rights: what any handle may ask, nothing that reads or writes.
    const UniqueHandle bare = OpenWith(L"\\\\.\\PhysicalDrive1", 0);
    EXPECT_EQ(Request(bare.Get(), IOCTL_DISK_GET_DRIVE_GEOMETRY_EX), DWORD(NO_ERROR));
    EXPECT_EQ(Request(bare.Get(), IOCTL_DISK_GET_LENGTH_INFO), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(::ReadFile(bare.Get(), sector.data(), 512, &done, nullptr));
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Reading only.
    const UniqueHandle reader = OpenWith(L"\\\\.\\PhysicalDrive1", GENERIC_READ);
    EXPECT_EQ(Request(reader.Get(), IOCTL_DISK_GET_LENGTH_INFO), DWORD(NO_ERROR));
    EXPECT_TRUE(::ReadFile(reader.Get(), sector.data(), 512, &done, nullptr));
    EXPECT_FALSE(::WriteFile(reader.Get(), sector.data(), 512, &done, nullptr));
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // SD commands are sent for writing.
    std::vector<std::uint8_t> record = SdRecord(kSendCsd, 16);
    const UniqueHandle volume = OpenWith(L"\\\\.\\E:", GENERIC_READ);
    const DWORD size = static_cast<DWORD>(record.size());
    EXPECT_FALSE(::DeviceIoControl(volume.Get(), kSdCommandCode, record.data(), size, record.data(), size, &done,
                                   nullptr));
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(m_sim.Calls("WriteFile"), std::vector<std::string>{"WriteFile disk:1 offset=512 bytes=512 -> fail"});
}

TEST_F(StorageDeviceTest, TheWindowsFoldersLieOnTheDriveTheScenarioNames) {
    const auto folder = [](UINT(WINAPI * query)(LPWSTR, UINT)) {
        wchar_t text[MAX_PATH] = {};
        const UINT length = query(text, MAX_PATH);
        EXPECT_EQ(length, std::wcslen(text));
        return std::wstring(text);
    };
    m_sim.Load(kCardInE);
    EXPECT_EQ(folder(::GetSystemWindowsDirectoryW), L"C:\\windows");
    EXPECT_EQ(folder(::GetWindowsDirectoryW), L"C:\\windows");
    EXPECT_EQ(folder(::GetSystemDirectoryW), L"C:\\windows\\system32");
    m_sim.Load(std::string(kCardInE) + "windows-on e\n");
    EXPECT_EQ(folder(::GetSystemDirectoryW), L"E:\\windows\\system32");
    // Too small: the size it needs, with the NUL.
    wchar_t small[4];
    EXPECT_EQ(::GetSystemWindowsDirectoryW(small, 4), 11u);

    // A path on a drive of the scenario lies on its root.
    wchar_t root[MAX_PATH] = {};
    ASSERT_TRUE(::GetVolumePathNameW(L"E:\\windows\\system32", root, MAX_PATH));
    EXPECT_STREQ(root, L"E:\\");
    EXPECT_FALSE(::GetVolumePathNameW(L"E:\\windows", root, 3));
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_EQ(m_sim.Calls("GetVolumePathNameW").size(), 2u);
}

} // namespace
