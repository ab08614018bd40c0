// The machine's devices as the formatter reaches them: the answers to its requests.
#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include "boot_sector.h"
#include "dos_ioctl.h"
#include "sim_fixture.h"

namespace {

const char kMachine[] =
    "system nt 5 1 2600\n"
    "disk 1 sectors 30000\n"
    "disk 2 sectors 0x100000\n"
    "disk 2 write-protected\n"
    "drive E disk 1\n"
    "drive F disk 2\n"
    "drive F held\n";

class RequestsTest : public SimTest {
protected:
    void SetUp() override { m_sim.Load(kMachine); }
};

TEST_F(RequestsTest, DeviceNumbersAndGeometry) {
    struct Case {
        const wchar_t* path;
        DWORD device, partition;
        std::uint64_t diskSize;
    };
    const Case cases[] = {
        {L"\\\\.\\E:", 1, 1, 30000ull * 512},
        {L"\\\\.\\e:", 1, 1, 30000ull * 512},
        {L"\\\\.\\PhysicalDrive1", 1, 0, 30000ull * 512},
        {L"\\\\.\\F:", 2, 1, 0x100000ull * 512},
        {L"\\\\.\\PhysicalDrive2", 2, 0, 0x100000ull * 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.path));
        const UniqueHandle device = Open(c.path);
        ASSERT_TRUE(device.IsValid());
        STORAGE_DEVICE_NUMBER number = {};
        ASSERT_EQ(Control(device.Get(), IOCTL_STORAGE_GET_DEVICE_NUMBER, &number, sizeof number), NO_ERROR);
        EXPECT_EQ(number.DeviceType, DWORD(FILE_DEVICE_DISK));
        EXPECT_EQ(number.DeviceNumber, c.device);
        EXPECT_EQ(number.PartitionNumber, c.partition);
        std::uint8_t answer[40];
        std::memset(answer, 0xCC, sizeof answer);
        ASSERT_EQ(Control(device.Get(), IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, answer, sizeof answer), NO_ERROR);
        DISK_GEOMETRY_EX geometry;
        std::memcpy(&geometry, answer, sizeof geometry);
        EXPECT_EQ(std::uint64_t(geometry.DiskSize.QuadPart), c.diskSize);
        EXPECT_EQ(geometry.Geometry.BytesPerSector, 512u);
        EXPECT_EQ(std::uint64_t(geometry.Geometry.Cylinders.QuadPart) * geometry.Geometry.TracksPerCylinder *
                      geometry.Geometry.SectorsPerTrack,
                  c.diskSize / 512 / (255 * 63) * (255 * 63));
        // Too small an answer buffer is refused, not overrun.
        EXPECT_EQ(Control(device.Get(), IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, answer, 24), DWORD(ERROR_INSUFFICIENT_BUFFER));
    }
    const std::vector<std::string> first = {
        "CreateFileW \\\\.\\E: access=0xC0000000 share=0x3 disposition=3 flags=0x20000000",
        "DeviceIoControl volume:E IOCTL_STORAGE_GET_DEVICE_NUMBER",
        "DeviceIoControl volume:E IOCTL_DISK_GET_DRIVE_GEOMETRY_EX",
        "DeviceIoControl volume:E IOCTL_DISK_GET_DRIVE_GEOMETRY_EX -> fail",
        "CloseHandle volume:E",
    };
    const std::vector<std::string> log = m_sim.Log();
    ASSERT_GE(log.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + first.size()), first);
}

TEST_F(RequestsTest, DevicesOutsideTheScenarioAreNotFound) {
    // vwin32 exists on Windows 98 and Me only; other device names never reach the real system.
    for (const wchar_t* path : {L"\\\\.\\G:", L"\\\\.\\PhysicalDrive0", L"\\\\.\\PhysicalDrive3", L"\\\\.\\vwin32",
                                L"\\\\.\\Harddisk1Partition1", L"\\\\?\\GLOBALROOT\\Device\\Harddisk1\\Partition0",
                                L"//./PhysicalDrive0"}) {
        SCOPED_TRACE(Narrow(path));
        m_sim.ClearLog();
        const UniqueHandle device = Open(path);
        EXPECT_FALSE(device.IsValid());
        EXPECT_EQ(::GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
        ASSERT_EQ(m_sim.Log().size(), 1u);
        EXPECT_EQ(m_sim.Log()[0].substr(m_sim.Log()[0].size() - 8), " -> fail");
    }
}

TEST_F(RequestsTest, LocksAreRefusedWhileAnotherProgramHoldsTheDrive) {
    struct Case {
        const wchar_t* path;
        DWORD lock;
    };
    const Case cases[] = {
        {L"\\\\.\\E:", NO_ERROR},
        {L"\\\\.\\PhysicalDrive1", NO_ERROR},
        {L"\\\\.\\F:", ERROR_ACCESS_DENIED},
        {L"\\\\.\\PhysicalDrive2", ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.path));
        const UniqueHandle device = Open(c.path);
        EXPECT_EQ(Control(device.Get(), FSCTL_LOCK_VOLUME), c.lock);
        // Only a lock taken can be released.
        EXPECT_EQ(Control(device.Get(), FSCTL_UNLOCK_VOLUME), c.lock == NO_ERROR ? NO_ERROR : ERROR_NOT_LOCKED);
        EXPECT_EQ(Control(device.Get(), FSCTL_UNLOCK_VOLUME), DWORD(ERROR_NOT_LOCKED));
        EXPECT_EQ(Control(device.Get(), FSCTL_DISMOUNT_VOLUME), NO_ERROR);
        EXPECT_EQ(Control(device.Get(), IOCTL_DISK_UPDATE_PROPERTIES), NO_ERROR);
        EXPECT_EQ(Control(device.Get(), IOCTL_DISK_GET_PARTITION_INFO_EX), DWORD(ERROR_INVALID_FUNCTION));
    }
    EXPECT_EQ(m_sim.Calls("DeviceIoControl disk:2 FSCTL_LOCK_VOLUME").at(0),
              "DeviceIoControl disk:2 FSCTL_LOCK_VOLUME -> fail");
    EXPECT_EQ(m_sim.Calls("DeviceIoControl volume:E 0x").at(0), "DeviceIoControl volume:E 0x70048 -> fail");
}

TEST_F(RequestsTest, PhysicalDriveTransfers) {
    const UniqueHandle disk = Open(L"\\\\.\\PhysicalDrive1");
    const std::vector<std::uint8_t> out = Pattern(1024, 3);
    m_sim.ClearLog();
    ASSERT_EQ(WriteAt(disk.Get(), 29998ull * 512, out), NO_ERROR);
    // The position moved past what was written: the card's end.
    EXPECT_EQ(::SetFilePointer(disk.Get(), 0, nullptr, FILE_CURRENT), 30000u * 512);
    std::vector<std::uint8_t> in(1024);
    ASSERT_EQ(ReadAt(disk.Get(), 29998ull * 512, in), NO_ERROR);
    EXPECT_EQ(in, out);
    std::vector<std::uint8_t> onDisk(1024);
    ASSERT_EQ(m_sim.ReadDisk(1, 29998, 2, onDisk.data()), 0);
    EXPECT_EQ(onDisk, out);
    const std::vector<std::string> expected = {
        "SetFilePointer disk:1 offset=15358976", "WriteFile disk:1 offset=15358976 bytes=1024",
        "SetFilePointer disk:1 offset=15360000", "SetFilePointer disk:1 offset=15358976",
        "ReadFile disk:1 offset=15358976 bytes=1024",
    };
    EXPECT_EQ(m_sim.Log(), expected);

    struct Refused {
        std::uint64_t offset;
        std::size_t bytes;
        DWORD error;
    };
    const Refused refused[] = {
        {29999ull * 512, 1024, ERROR_SECTOR_NOT_FOUND}, // runs past the end
        {30000ull * 512, 512, ERROR_SECTOR_NOT_FOUND},
        {0x200000000ull, 512, ERROR_SECTOR_NOT_FOUND},  // beyond 32-bit sector numbers
        {0, 100, ERROR_INVALID_PARAMETER},              // not whole sectors
        {100, 512, ERROR_INVALID_PARAMETER},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.offset);
        std::vector<std::uint8_t> buffer(r.bytes);
        EXPECT_EQ(WriteAt(disk.Get(), r.offset, buffer), r.error);
        EXPECT_EQ(ReadAt(disk.Get(), r.offset, buffer), r.error);
    }
    // The volume is locked and dismounted, not read.
    const UniqueHandle volume = Open(L"\\\\.\\E:");
    EXPECT_EQ(ReadAt(volume.Get(), 0, in), DWORD(ERROR_INVALID_FUNCTION));
}

TEST_F(RequestsTest, WriteProtectedAndPulledCards) {
    m_sim.Load(std::string(kMachine) + "disk 1 pull-after-writes 2\n");
    const UniqueHandle protectedDisk = Open(L"\\\\.\\PhysicalDrive2");
    std::vector<std::uint8_t> sector = Pattern(512, 9);
    EXPECT_EQ(WriteAt(protectedDisk.Get(), 0, sector), DWORD(ERROR_WRITE_PROTECT));
    EXPECT_EQ(ReadAt(protectedDisk.Get(), 0, sector), NO_ERROR);

    const UniqueHandle disk = Open(L"\\\\.\\PhysicalDrive1");
    EXPECT_EQ(WriteAt(disk.Get(), 0, sector), NO_ERROR);
    EXPECT_EQ(WriteAt(disk.Get(), 512, sector), NO_ERROR);
    // Pulled after the second write: nothing reaches the card any more.
    EXPECT_EQ(WriteAt(disk.Get(), 1024, sector), DWORD(ERROR_DEVICE_NOT_CONNECTED));
    EXPECT_EQ(ReadAt(disk.Get(), 0, sector), DWORD(ERROR_DEVICE_NOT_CONNECTED));
    std::uint8_t geometry[40];
    EXPECT_EQ(Control(disk.Get(), IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, geometry, sizeof geometry), DWORD(ERROR_NOT_READY));
    EXPECT_FALSE(::GetVolumeInformationW(L"E:\\", nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_NOT_READY));
    // What was written before stays on the disk.
    std::vector<std::uint8_t> kept(512);
    ASSERT_EQ(m_sim.ReadDisk(1, 1, 1, kept.data()), 0);
    EXPECT_EQ(kept, sector);
}

TEST_F(RequestsTest, VolumeInformationFollowsTheBootSectorOnTheCard) {
    struct Case {
        bool fat32;
        std::uint32_t serial;
        const wchar_t* system;
    };
    for (const Case& c : {Case{false, 0x1234ABCD, L"FAT"}, Case{true, 0x0BADF00D, L"FAT32"}}) {
        SCOPED_TRACE(Narrow(c.system));
        m_sim.Load(kMachine);
        EXPECT_FALSE(::GetVolumeInformationW(L"E:\\", nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0));
        EXPECT_EQ(::GetLastError(), DWORD(ERROR_UNRECOGNIZED_VOLUME));

        const UniqueHandle disk = Open(L"\\\\.\\PhysicalDrive1");
        ASSERT_EQ(WriteAt(disk.Get(), 0, BootSector(c.fat32, c.serial)), NO_ERROR);
        DWORD serial = 0, maxComponent = 0, flags = 0;
        wchar_t name[8], system[8];
        ASSERT_TRUE(::GetVolumeInformationW(L"E:\\", name, 8, &serial, &maxComponent, &flags, system, 8));
        EXPECT_EQ(serial, c.serial);
        EXPECT_STREQ(system, c.system);
        EXPECT_STREQ(name, L"");
        EXPECT_EQ(maxComponent, 255u);
        // A name buffer too small for the answer is refused.
        EXPECT_FALSE(::GetVolumeInformationW(L"E:\\", nullptr, 0, nullptr, nullptr, nullptr, system, 3));
        EXPECT_EQ(m_sim.Calls("GetVolumeInformationW").size(), 3u);
    }
}

TEST_F(RequestsTest, Vwin32DriveMapAndLocks) {
    m_sim.Load("system 9x 4 10 2222\n"
               "disk 1 sectors 30000\ndisk 2 sectors 30000\n"
               "drive E disk 1\ndrive E bios-unit 0x83\n"
               "drive F disk 2\ndrive F held\n");
    const UniqueHandle vwin32(::CreateFileW(L"\\\\.\\vwin32", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, 0, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    ASSERT_TRUE(vwin32.IsValid());
    const auto dos = [&](DWORD minor, DWORD bx, DWORD dx) {
        DosRegisters r = {};
        r.eax = kGenericBlockIoctl;
        r.ecx = minor;
        r.ebx = bx;
        r.edx = dx;
        r.flags = 1;
        DWORD returned = 0;
        EXPECT_TRUE(::DeviceIoControl(vwin32.Get(), kDiocDosIoctl, &r, sizeof r, &r, sizeof r, &returned, nullptr));
        EXPECT_EQ(returned, sizeof r);
        return r;
    };
    struct Case {
        DWORD minor, bx;
        std::uint8_t unit; // drive map answers only
        bool carry;
    };
    const Case cases[] = {
        {kMinorGetDriveMap, 5, 0x83, false},     // E: as the scenario says
        {kMinorGetDriveMap, 6, 0x81, false},     // F: 0x80 + its disk number - 1
        {kMinorGetDriveMap, 7, 0, true},         // no G:
        {kMinorLockPhysical, 0x83, 0, false},
        {kMinorLockPhysical, 0x483, 0, false}, // lock level 4
        {kMinorLockPhysical, 0x81, 0, true},   // F: is held
        {kMinorUnlockPhysical, 0x83, 0, false},
        {kMinorLockPhysical, 0x85, 0, true},   // no such unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.minor) + " " + Hex(c.bx));
        DriveMapAnswer map = {};
        map.allocationLength = sizeof map;
        const DosRegisters r = dos(c.minor, c.bx, c.minor == kMinorGetDriveMap ? reinterpret_cast<DWORD>(&map) : 4);
        EXPECT_EQ(r.flags & 1, c.carry ? 1u : 0u);
        if (c.minor == kMinorGetDriveMap) {
            EXPECT_EQ(map.biosUnit, c.unit);
        }
    }
    const std::vector<std::string> locks = m_sim.Calls("DeviceIoControl vwin32 ax=0x440D cx=0x084B");
    const std::vector<std::string> expected = {
        "DeviceIoControl vwin32 ax=0x440D cx=0x084B bx=0x0083 dx=0x4",
        "DeviceIoControl vwin32 ax=0x440D cx=0x084B bx=0x0483 dx=0x4",
        "DeviceIoControl vwin32 ax=0x440D cx=0x084B bx=0x0081 dx=0x4 -> fail",
        "DeviceIoControl vwin32 ax=0x440D cx=0x084B bx=0x0085 dx=0x4 -> fail",
    };
    EXPECT_EQ(locks, expected);
    EXPECT_EQ(m_sim.Calls("DeviceIoControl vwin32 ax=0x440D cx=0x086F").at(0),
              "DeviceIoControl vwin32 ax=0x440D cx=0x086F bx=0x5");
}

} // namespace
