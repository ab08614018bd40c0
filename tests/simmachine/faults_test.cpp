// Failures on demand: which calls fail, for how long, and how each fails.
#include "dos_ioctl.h"
#include "sim_fixture.h"

namespace {

const char kCard[] = "system nt 6 1 7601\ndisk 1 sectors 30000\ndrive E disk 1\n";

class FaultsTest : public SimTest {};

TEST_F(FaultsTest, AfterAndTimesCountTheMatchingCalls) {
    struct Case {
        const char* rule;
        const char* volume; // outcomes of five requests on each handle, in turn: '.' works, 'F' fails
        const char* disk;
    };
    const Case cases[] = {
        {"fail IOCTL_DISK_UPDATE_PROPERTIES", "FFFFF", "FFFFF"},
        // "any" counts the calls on both handles together.
        {"fail IOCTL_DISK_UPDATE_PROPERTIES any after 2", ".FFFF", ".FFFF"},
        {"fail IOCTL_DISK_UPDATE_PROPERTIES disk times 2", ".....", "FF..."},
        {"fail IOCTL_DISK_UPDATE_PROPERTIES volume after 1 times 2", ".FF..", "....."},
        // Two rules on one request: either one fails the call.
        {"fail IOCTL_DISK_UPDATE_PROPERTIES disk times 1\nfail IOCTL_DISK_UPDATE_PROPERTIES disk after 3", ".....",
         "F..FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        m_sim.Load(std::string(kCard) + c.rule);
        const UniqueHandle volume = Open(L"\\\\.\\E:");
        const UniqueHandle disk = Open(L"\\\\.\\PhysicalDrive1");
        std::string volumeSeen, diskSeen;
        for (int i = 0; i < 5; ++i) {
            volumeSeen += Control(volume.Get(), IOCTL_DISK_UPDATE_PROPERTIES) == NO_ERROR ? '.' : 'F';
            diskSeen += Control(disk.Get(), IOCTL_DISK_UPDATE_PROPERTIES) == NO_ERROR ? '.' : 'F';
        }
        EXPECT_EQ(volumeSeen, c.volume);
        EXPECT_EQ(diskSeen, c.disk);
    }
}

TEST_F(FaultsTest, EachRequestFailsAsTheSystemWould) {
    struct Case {
        const char* rule;
        DWORD error;
    };
    const Case cases[] = {
        {"fail CreateFileW disk", ERROR_ACCESS_DENIED},
        {"fail IOCTL_STORAGE_GET_DEVICE_NUMBER", ERROR_INVALID_FUNCTION},
        {"fail SetFilePointer", ERROR_SEEK},
        {"fail WriteFile", ERROR_IO_DEVICE},
        {"fail ReadFile", ERROR_IO_DEVICE},
        {"fail GetVersionExW", ERROR_INVALID_PARAMETER},
        {"fail GetVolumeInformationW", ERROR_NOT_READY},
        {"fail VirtualAlloc", ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        m_sim.Load(std::string(kCard) + c.rule);
        // The same steps each time; the first one refused gives its error.
        DWORD error = NO_ERROR;
        const UniqueHandle disk = Open(L"\\\\.\\PhysicalDrive1");
        if (!disk.IsValid())
            error = ::GetLastError();
        STORAGE_DEVICE_NUMBER number;
        if (!error)
            error = Control(disk.Get(), IOCTL_STORAGE_GET_DEVICE_NUMBER, &number, sizeof number);
        std::vector<std::uint8_t> sector(512);
        if (!error)
            error = WriteAt(disk.Get(), 0, sector);
        if (!error)
            error = ReadAt(disk.Get(), 0, sector);
        OSVERSIONINFOW version = {};
        version.dwOSVersionInfoSize = sizeof version;
        if (!error && !::GetVersionExW(&version))
            error = ::GetLastError();
        if (!error && !::GetVolumeInformationW(L"E:\\", nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0) &&
            ::GetLastError() != ERROR_UNRECOGNIZED_VOLUME)
            error = ::GetLastError();
        if (!error) {
            void* block = ::VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
            if (!block)
                error = ::GetLastError();
            else
                ::VirtualFree(block, 0, MEM_RELEASE);
        }
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(FaultsTest, VirtualAllocIsCountedAndFailsOnDemand) {
    m_sim.Load(std::string(kCard) + "fail VirtualAlloc after 2");
    void* first = ::VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
    void* second = ::VirtualAlloc(nullptr, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(::VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(m_sim.OutstandingAllocations(), 2);
    // Decommitting keeps the block; releasing it ends it.
    EXPECT_TRUE(::VirtualFree(first, 4096, MEM_DECOMMIT));
    EXPECT_EQ(m_sim.OutstandingAllocations(), 2);
    EXPECT_TRUE(::VirtualFree(first, 0, MEM_RELEASE));
    EXPECT_TRUE(::VirtualFree(second, 0, MEM_RELEASE));
    EXPECT_FALSE(::VirtualFree(second, 0, MEM_RELEASE));
    EXPECT_EQ(m_sim.OutstandingAllocations(), 0);
    const std::vector<std::string> expected = {
        "VirtualAlloc bytes=4096", "VirtualAlloc bytes=8192", "VirtualAlloc bytes=4096 -> fail", "VirtualFree",
        "VirtualFree",             "VirtualFree",             "VirtualFree -> fail",
    };
    EXPECT_EQ(m_sim.Log(), expected);
}

TEST_F(FaultsTest, AFailingVwin32CallSetsCarry) {
    m_sim.Load("system 9x 4 90 3000\ndisk 1 sectors 30000\ndrive E disk 1\nfail vwin32:0x086F times 1\n"
               "fail CreateFileW vwin32 after 1");
    const UniqueHandle vwin32(
        ::CreateFileW(L"\\\\.\\vwin32", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, 0, 0, nullptr));
    ASSERT_TRUE(vwin32.IsValid());
    for (const bool carry : {true, false}) {
        DriveMapAnswer map = {};
        map.allocationLength = sizeof map;
        DosRegisters r = {};
        r.eax = kGenericBlockIoctl;
        r.ecx = kMinorGetDriveMap;
        r.ebx = 5;
        r.edx = reinterpret_cast<DWORD>(&map);
        DWORD returned = 0;
        EXPECT_TRUE(::DeviceIoControl(vwin32.Get(), kDiocDosIoctl, &r, sizeof r, &r, sizeof r, &returned, nullptr));
        EXPECT_EQ(r.flags & 1, carry ? 1u : 0u);
        EXPECT_EQ(map.biosUnit, carry ? 0 : 0x80);
    }
    const UniqueHandle second(
        ::CreateFileW(L"\\\\.\\vwin32", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, 0, 0, nullptr));
    EXPECT_FALSE(second.IsValid());
}

} // namespace
