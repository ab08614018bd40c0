// The device tree as a shell extension walks it: volume, disk and CD-ROM
// interfaces, their nodes' IDs, parents, compatible IDs and removal
// relations, the device numbers behind their paths, the answers to buffers
// too small, failures on demand, and the drive types.
#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>
#include <shellapi.h>
#include <winioctl.h>

#include <optional>

#include "sd_record.h"
#include "sim_fixture.h"

namespace {

const GUID kVolumeInterface = {0x53F5630D, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
const GUID kDiskInterface = {0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
const GUID kCdRomInterface = {0x53F56308, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
constexpr DWORD kPresentInterfaces = DIGCF_PRESENT | DIGCF_DEVICEINTERFACE;

constexpr char kDisk[] = "disk 1 sectors 30000\ndrive E disk 1\n";
const std::wstring kReaderId = L"USBSTOR\\DISK&VEN_GENERIC&PROD_SD/MMC&REV_1.00\\00000000001&0";
const std::wstring kSlotId = L"SD\\VID_03&OID_5344&PID_SD04G&REV_8.0\\5&3A1B2C&0&1";
const std::wstring kVolumeManager = L"ROOT\\VOLMGR\\0000";

std::wstring VolumeIdOf(std::wstring disk) {
    for (wchar_t& c : disk)
        if (c == L'\\')
            c = L'#';
    return L"STORAGE\\VOLUME\\_??_" + disk + L"#{53F56307-B6BF-11D0-94F2-00A0C91EFB8B}";
}

std::vector<std::wstring> SplitList(const wchar_t* list, std::size_t chars) {
    std::vector<std::wstring> entries;
    for (std::size_t at = 0; at < chars && list[at];) {
        entries.emplace_back(list + at);
        at += entries.back().size() + 1;
    }
    return entries;
}

// One interface of a set, as the walk reads it.
struct Interface {
    std::wstring path;
    DEVINST devInst = 0;
    std::wstring instanceId;
};

class DeviceTreeTest : public SimTest {
protected:
    // Every interface of a class, each read as an extension reads it: size query, detail, instance ID.
    static std::vector<Interface> Interfaces(const GUID& guid) {
        std::vector<Interface> found;
        const HDEVINFO set = ::SetupDiGetClassDevsW(&guid, nullptr, nullptr, kPresentInterfaces);
        EXPECT_NE(set, INVALID_HANDLE_VALUE);
        if (set == INVALID_HANDLE_VALUE)
            return found;
        SP_DEVICE_INTERFACE_DATA data = {};
        data.cbSize = sizeof data;
        for (DWORD index = 0; ::SetupDiEnumDeviceInterfaces(set, nullptr, &guid, index, &data); ++index) {
            DWORD size = 0;
            EXPECT_FALSE(::SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr));
            EXPECT_EQ(::GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
            std::vector<std::uint8_t> buffer(size);
            auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
            detail->cbSize = 6;
            SP_DEVINFO_DATA info = {};
            info.cbSize = 28;
            EXPECT_TRUE(::SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, &info));
            Interface entry{detail->DevicePath, info.DevInst, {}};
            // The size is exact: the path's NUL ends the record.
            EXPECT_EQ(size, 4 + (entry.path.size() + 1) * sizeof(wchar_t));
            wchar_t id[1024] = {};
            EXPECT_TRUE(::SetupDiGetDeviceInstanceIdW(set, &info, id, 1024, nullptr));
            entry.instanceId = id;
            found.push_back(entry);
        }
        EXPECT_EQ(::GetLastError(), DWORD(ERROR_NO_MORE_ITEMS));
        EXPECT_TRUE(::SetupDiDestroyDeviceInfoList(set));
        return found;
    }

    static std::wstring DeviceId(DEVINST devInst) {
        wchar_t id[200] = {};
        EXPECT_EQ(::CM_Get_Device_IDW(devInst, id, 200, 0), CONFIGRET(CR_SUCCESS));
        return id;
    }

    static DEVINST Parent(DEVINST devInst) {
        DEVINST parent = 0;
        EXPECT_EQ(::CM_Get_Parent(&parent, devInst, 0), CONFIGRET(CR_SUCCESS));
        return parent;
    }

    // The compatible IDs, or none when the read fails.
    static std::optional<std::vector<std::wstring>> CompatibleIds(DEVINST devInst) {
        wchar_t list[256] = {};
        ULONG length = sizeof list;
        if (::CM_Get_DevNode_Registry_PropertyW(devInst, CM_DRP_COMPATIBLEIDS, nullptr, list, &length, 0) !=
            CR_SUCCESS)
            return std::nullopt;
        return SplitList(list, length / sizeof(wchar_t));
    }

    // The removal relations, or none when they cannot be read.
    static std::optional<std::vector<std::wstring>> RemovalRelations(const std::wstring& id) {
        std::vector<wchar_t> list(10240);
        if (::CM_Get_Device_ID_ListW(id.c_str(), list.data(), 10240, CM_GETIDLIST_FILTER_REMOVALRELATIONS) !=
            CR_SUCCESS)
            return std::nullopt;
        return SplitList(list.data(), list.size());
    }

    // The storage device number behind a path opened without access rights; DeviceNumber -1 when it fails.
    static STORAGE_DEVICE_NUMBER DeviceNumber(const std::wstring& path) {
        STORAGE_DEVICE_NUMBER number = {};
        number.DeviceNumber = 0xFFFFFFFF;
        UniqueHandle device(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
        if (device.IsValid() && Control(device.Get(), IOCTL_STORAGE_GET_DEVICE_NUMBER, &number, sizeof number))
            number.DeviceNumber = 0xFFFFFFFF;
        return number;
    }

    static std::wstring VolumeName(const std::wstring& mountPoint) {
        wchar_t name[260] = {};
        return ::GetVolumeNameForVolumeMountPointW(mountPoint.c_str(), name, 260) ? name : L"";
    }
};

TEST_F(DeviceTreeTest, EachAttachmentShapesTheTree) {
    using Ids = std::vector<std::wstring>;
    struct Case {
        const char* lines;
        UINT driveType;
        std::wstring diskId; // empty: no disk in the disk enumeration
        std::optional<Ids> compatibleIds;
        bool volumeBelowDisk;
        std::optional<Ids> removalRelations; // L"volume" for the drive's own volume
    };
    const Ids usbstor = {L"USBSTOR\\Disk", L"USBSTOR\\RAW", L"GenDisk"};
    const std::wstring stickId = L"USBSTOR\\DISK&VEN_GENERIC&PROD_FLASH_DISK&REV_8.07\\00000000001&0";
    const Case cases[] = {
        {"drive E attach sd-slot", DRIVE_REMOVABLE, kSlotId, Ids{L"SD\\CLASS_STORAGE"}, true, Ids{}},
        {"drive E attach card-reader", DRIVE_REMOVABLE, kReaderId, usbstor, false, Ids{L"volume"}},
        {"drive E attach card-reader usbstor-sd", DRIVE_REMOVABLE, kReaderId,
         Ids{L"USBSTOR\\Disk", L"USBSTOR\\SD", L"USBSTOR\\RAW", L"GenDisk"}, false, Ids{L"volume"}},
        {"drive E attach usb-stick", DRIVE_REMOVABLE, stickId, usbstor, false, Ids{L"volume"}},
        {"drive E attach usb-disk", DRIVE_FIXED, L"USBSTOR\\DISK&VEN_GENERIC&PROD_EXTERNAL_HDD&REV_1.00\\00000000001&0",
         usbstor, false, Ids{L"volume"}},
        {"drive E attach fixed-disk", DRIVE_FIXED,
         L"IDE\\DISKGENERIC_HARD_DISK_______________________1.0_____\\5&2F9A3C1&0&0.1.0", Ids{L"GenDisk"}, false,
         Ids{}},
        // The overrides, one at a time.
        {"drive E attach sd-slot\ndrive E disk-id USBSTOR\\DISK&PROD_sd/mmc\\1", DRIVE_REMOVABLE,
         L"USBSTOR\\DISK&PROD_sd/mmc\\1", Ids{L"SD\\CLASS_STORAGE"}, true, Ids{}},
        // A '#' within a word is no comment.
        {"drive E attach sd-slot\ndrive E disk-id USBSTOR\\DISK&PROD_SD#MMC\\1 # the reader", DRIVE_REMOVABLE,
         L"USBSTOR\\DISK&PROD_SD#MMC\\1", Ids{L"SD\\CLASS_STORAGE"}, true, Ids{}},
        {"drive E attach usb-stick\ndrive E compatible-ids GenDisk SD\\CLASS_STORAGE usbstor\\sd", DRIVE_REMOVABLE,
         stickId, Ids{L"GenDisk", L"SD\\CLASS_STORAGE", L"usbstor\\sd"}, false, Ids{L"volume"}},
        {"drive E attach sd-slot\ndrive E compatible-ids", DRIVE_REMOVABLE, kSlotId, std::nullopt, true, Ids{}},
        {"drive E attach sd-slot\ndrive E volume-parent volmgr", DRIVE_REMOVABLE, kSlotId,
         Ids{L"SD\\CLASS_STORAGE"}, false, Ids{}},
        {"drive E attach card-reader\ndrive E volume-parent disk\ndrive E removal-relations", DRIVE_REMOVABLE,
         kReaderId, usbstor, true, Ids{}},
        {"drive E attach card-reader\ndrive E removal-relations USB\\OTHER\\1 volume", DRIVE_REMOVABLE, kReaderId,
         usbstor, false, Ids{L"USB\\OTHER\\1", L"volume"}},
        {"drive E attach card-reader\ndrive E removal-relations unreadable", DRIVE_REMOVABLE, kReaderId, usbstor,
         false, std::nullopt},
        {"drive E attach card-reader\ndrive E volume-id STORAGE\\VOLUME\\1&2&0&3", DRIVE_REMOVABLE, kReaderId,
         usbstor, false, Ids{L"STORAGE\\VOLUME\\1&2&0&3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        m_sim.Load(std::string(kDisk) + c.lines);
        const int handles = m_sim.OpenHandles();
        EXPECT_EQ(::GetDriveTypeW(L"E:\\"), c.driveType);

        const std::vector<Interface> volumes = Interfaces(kVolumeInterface);
        const std::vector<Interface> disks = Interfaces(kDiskInterface);
        ASSERT_EQ(volumes.size(), 1u);
        ASSERT_EQ(disks.size(), 1u);
        EXPECT_TRUE(Interfaces(kCdRomInterface).empty());
        const Interface& volume = volumes[0];
        const Interface& disk = disks[0];

        EXPECT_EQ(disk.instanceId, c.diskId);
        EXPECT_EQ(DeviceId(disk.devInst), c.diskId);
        EXPECT_EQ(CompatibleIds(disk.devInst), c.compatibleIds);
        // The volume's interface path with a backslash names the drive's volume.
        EXPECT_EQ(VolumeName(volume.path + L"\\"), VolumeName(L"E:\\"));
        EXPECT_EQ(DeviceId(volume.devInst), volume.instanceId);
        const DEVINST parent = Parent(volume.devInst);
        EXPECT_EQ(DeviceId(parent), c.volumeBelowDisk ? c.diskId : kVolumeManager);
        std::optional<Ids> relations = c.removalRelations;
        if (relations)
            for (std::wstring& id : *relations)
                if (id == L"volume")
                    id = volume.instanceId;
        EXPECT_EQ(RemovalRelations(c.diskId), relations);

        for (const std::wstring& path : {std::wstring(L"\\\\.\\E:"), disk.path, volume.path}) {
            const STORAGE_DEVICE_NUMBER number = DeviceNumber(path);
            EXPECT_EQ(number.DeviceNumber, 1u) << Narrow(path.c_str());
            EXPECT_EQ(number.DeviceType, DEVICE_TYPE(FILE_DEVICE_DISK));
        }
        EXPECT_EQ(m_sim.OpenHandles(), handles);
    }
    // The defaults in full, as a reader's walk finds them.
    m_sim.Load(std::string(kDisk) + "drive E attach card-reader");
    const Interface volume = Interfaces(kVolumeInterface).at(0);
    EXPECT_EQ(volume.instanceId, VolumeIdOf(kReaderId));
    EXPECT_EQ(volume.path, L"\\\\?\\storage#volume#_??_usbstor#disk&ven_generic&prod_sd/mmc&rev_1.00#00000000001&0#"
                           L"{53f56307-b6bf-11d0-94f2-00a0c91efb8b}#{53f5630d-b6bf-11d0-94f2-00a0c91efb8b}");
    EXPECT_EQ(DeviceId(Parent(Parent(Interfaces(kDiskInterface).at(0).devInst))), L"HTREE\\ROOT\\0");
}

TEST_F(DeviceTreeTest, AReadersFurtherSlotsAreItsLunsBelowOneController) {
    m_sim.Load("disk 3 sectors 100\ndisk 4 sectors 100\ndisk 5 sectors 100\ndrive E disk 3\ndrive F disk 4\n"
               "drive G disk 5\ndrive E attach card-reader\ndrive F attach card-reader lun 1\n"
               "drive G attach card-reader");
    const std::vector<Interface> disks = Interfaces(kDiskInterface);
    ASSERT_EQ(disks.size(), 3u);
    const std::wstring stem = L"USBSTOR\\DISK&VEN_GENERIC&PROD_SD/MMC&REV_1.00\\0000000000";
    EXPECT_EQ(disks[0].instanceId, stem + L"3&0");
    EXPECT_EQ(disks[1].instanceId, stem + L"3&1");
    EXPECT_EQ(disks[2].instanceId, stem + L"5&0");
    EXPECT_EQ(Parent(disks[0].devInst), Parent(disks[1].devInst));
    EXPECT_NE(Parent(disks[0].devInst), Parent(disks[2].devInst));
    EXPECT_EQ(DeviceId(Parent(disks[1].devInst)), L"USB\\VID_0000&PID_0001\\00000000003");
    // Each slot is a disk of its own.
    EXPECT_EQ(DeviceNumber(L"\\\\.\\F:").DeviceNumber, 4u);
}

TEST_F(DeviceTreeTest, CdRomAndNetworkDrivesStayOutOfTheDiskEnumeration) {
    m_sim.Load("disk 1 sectors 100\ndisk 2 sectors 100\ndrive E disk 1\ndrive F disk 2\ndrive G disk 1\n"
               "drive E attach cd-rom\ndrive F attach network");
    EXPECT_EQ(::GetDriveTypeW(L"E:\\"), UINT(DRIVE_CDROM));
    EXPECT_EQ(::GetDriveTypeW(L"F:\\"), UINT(DRIVE_REMOTE));
    // Without an attach line, a removable drive outside the tree.
    EXPECT_EQ(::GetDriveTypeW(L"G:\\"), UINT(DRIVE_REMOVABLE));
    EXPECT_TRUE(Interfaces(kVolumeInterface).empty());
    EXPECT_TRUE(Interfaces(kDiskInterface).empty());
    const std::vector<Interface> cdRoms = Interfaces(kCdRomInterface);
    ASSERT_EQ(cdRoms.size(), 1u);
    EXPECT_EQ(CompatibleIds(cdRoms[0].devInst), std::vector<std::wstring>{L"GenCdRom"});
    for (const std::wstring& path : {std::wstring(L"\\\\.\\E:"), cdRoms[0].path}) {
        const STORAGE_DEVICE_NUMBER number = DeviceNumber(path);
        EXPECT_EQ(number.DeviceType, DEVICE_TYPE(FILE_DEVICE_CD_ROM));
        EXPECT_EQ(number.DeviceNumber, 1u);
    }
    EXPECT_EQ(DeviceNumber(L"\\\\.\\F:").DeviceNumber, 0xFFFFFFFFu);
    m_sim.ClearLog();
    // A CD-ROM's interface handle is named as such.
    DeviceNumber(cdRoms[0].path);
    EXPECT_EQ(m_sim.Calls("DeviceIoControl"),
              std::vector<std::string>{"DeviceIoControl cdrom:1 IOCTL_STORAGE_GET_DEVICE_NUMBER"});
}

TEST_F(DeviceTreeTest, TheWalkIsLogged) {
    m_sim.Load(std::string(kDisk) + "drive E attach sd-slot");
    const HDEVINFO set = ::SetupDiGetClassDevsW(&kVolumeInterface, nullptr, nullptr, kPresentInterfaces);
    SP_DEVICE_INTERFACE_DATA data = {};
    data.cbSize = sizeof data;
    ASSERT_TRUE(::SetupDiEnumDeviceInterfaces(set, nullptr, &kVolumeInterface, 0, &data));
    DWORD size = 0;
    ::SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr);
    std::vector<std::uint8_t> buffer(size);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = 6;
    SP_DEVINFO_DATA info = {};
    info.cbSize = 28;
    ASSERT_TRUE(::SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, &info));
    const DEVINST disk = Parent(info.DevInst);
    CompatibleIds(disk);
    wchar_t id[1024];
    ASSERT_TRUE(::SetupDiGetDeviceInstanceIdW(set, &info, id, 1024, nullptr));
    EXPECT_FALSE(::SetupDiEnumDeviceInterfaces(set, nullptr, &kVolumeInterface, 1, &data));
    ASSERT_TRUE(::SetupDiDestroyDeviceInfoList(set));
    RemovalRelations(DeviceId(disk));
    const std::string path = Narrow(detail->DevicePath);
    const std::string volume = Narrow(VolumeIdOf(kSlotId).c_str());
    const std::string slot = Narrow(kSlotId.c_str());
    const std::vector<std::string> expected = {
        "SetupDiGetClassDevsW volume flags=0x12",
        "SetupDiEnumDeviceInterfaces devinfo:volume volume index=0",
        "SetupDiGetDeviceInterfaceDetailW devinfo:volume " + path + " size=0 -> fail",
        "SetupDiGetDeviceInterfaceDetailW devinfo:volume " + path + " size=" + std::to_string(size),
        "CM_Get_Parent " + volume,
        "CM_Get_DevNode_Registry_PropertyW " + slot + " property=3 length=512",
        "SetupDiGetDeviceInstanceIdW devinfo:volume " + volume + " size=1024",
        "SetupDiEnumDeviceInterfaces devinfo:volume volume index=1 -> fail",
        "SetupDiDestroyDeviceInfoList devinfo:volume",
        "CM_Get_Device_IDW " + slot + " length=200",
        "CM_Get_Device_ID_ListW " + slot + " flags=0x8 length=10240",
    };
    EXPECT_EQ(m_sim.Log(), expected);
}

TEST_F(DeviceTreeTest, BuffersAndRecordsAreCheckedAsTheSystemDoes) {
    m_sim.Load(std::string(kDisk) + "drive E attach card-reader");
    const HDEVINFO set = ::SetupDiGetClassDevsW(&kDiskInterface, nullptr, nullptr, kPresentInterfaces);
    SP_DEVICE_INTERFACE_DATA data = {};
    data.cbSize = sizeof data + 4;
    EXPECT_FALSE(::SetupDiEnumDeviceInterfaces(set, nullptr, &kDiskInterface, 0, &data));
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_INVALID_USER_BUFFER));
    data.cbSize = sizeof data;
    // Another class's interfaces are not in the set.
    EXPECT_FALSE(::SetupDiEnumDeviceInterfaces(set, nullptr, &kVolumeInterface, 0, &data));
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_NO_MORE_ITEMS));
    ASSERT_TRUE(::SetupDiEnumDeviceInterfaces(set, nullptr, &kDiskInterface, 0, &data));

    const DWORD needed = 4 + (Interfaces(kDiskInterface).at(0).path.size() + 1) * 2;
    std::vector<std::uint8_t> buffer(needed + 8);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    SP_DEVINFO_DATA info = {};
    struct DetailCase {
        DWORD detailSize, infoSize, bufferSize, error;
    };
    const DetailCase details[] = {
        {6, 28, needed - 1, ERROR_INSUFFICIENT_BUFFER},
        {8, 28, needed, ERROR_INVALID_USER_BUFFER}, // the 64-bit size
        {6, 32, needed, ERROR_INVALID_USER_BUFFER},
        {6, 28, needed, NO_ERROR},
    };
    for (const DetailCase& c : details) {
        detail->cbSize = c.detailSize;
        info.cbSize = c.infoSize;
        DWORD required = 0;
        const BOOL read = ::SetupDiGetDeviceInterfaceDetailW(set, &data, detail, c.bufferSize, &required, &info);
        EXPECT_EQ(read ? NO_ERROR : ::GetLastError(), c.error) << c.detailSize << " " << c.infoSize;
        if (c.error != ERROR_INVALID_USER_BUFFER) {
            EXPECT_EQ(required, needed);
        }
    }
    wchar_t id[200];
    DWORD required = 0;
    EXPECT_FALSE(::SetupDiGetDeviceInstanceIdW(set, &info, id, kReaderId.size(), &required));
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(required, kReaderId.size() + 1);
    EXPECT_TRUE(::SetupDiDestroyDeviceInfoList(set));
    EXPECT_FALSE(::SetupDiDestroyDeviceInfoList(set));
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    const DEVINST disk = info.DevInst;
    ULONG length = 0;
    ULONG type = 0;
    EXPECT_EQ(::CM_Get_DevNode_Registry_PropertyW(disk, CM_DRP_COMPATIBLEIDS, &type, nullptr, &length, 0),
              CONFIGRET(CR_BUFFER_SMALL));
    EXPECT_EQ(length, (12 + 1 + 11 + 1 + 7 + 1 + 1) * 2u);
    std::vector<std::uint8_t> list(length);
    EXPECT_EQ(::CM_Get_DevNode_Registry_PropertyW(disk, CM_DRP_COMPATIBLEIDS, &type, list.data(), &length, 0),
              CONFIGRET(CR_SUCCESS));
    EXPECT_EQ(type, ULONG(REG_MULTI_SZ));
    EXPECT_EQ(::CM_Get_DevNode_Registry_PropertyW(disk, CM_DRP_HARDWAREID, &type, list.data(), &length, 0),
              CONFIGRET(CR_NO_SUCH_VALUE));
    EXPECT_EQ(::CM_Get_Device_IDW(disk, id, kReaderId.size(), 0), CONFIGRET(CR_BUFFER_SMALL));
    EXPECT_EQ(::CM_Get_Device_IDW(9999, id, 200, 0), CONFIGRET(CR_INVALID_DEVNODE));
    DEVINST parent = 0;
    EXPECT_EQ(::CM_Get_Parent(&parent, 1, 0), CONFIGRET(CR_NO_SUCH_DEVNODE)); // the root
    const std::wstring volume = VolumeIdOf(kReaderId);
    wchar_t relations[256];
    EXPECT_EQ(::CM_Get_Device_ID_ListW(kReaderId.c_str(), relations, volume.size() + 1,
                                       CM_GETIDLIST_FILTER_REMOVALRELATIONS),
              CONFIGRET(CR_BUFFER_SMALL));
    EXPECT_EQ(::CM_Get_Device_ID_ListW(kReaderId.c_str(), relations, volume.size() + 2,
                                       CM_GETIDLIST_FILTER_REMOVALRELATIONS),
              CONFIGRET(CR_SUCCESS));
    EXPECT_EQ(::CM_Get_Device_ID_ListW(L"USB\\NONE", relations, 256, CM_GETIDLIST_FILTER_REMOVALRELATIONS),
              CONFIGRET(CR_NO_SUCH_DEVNODE));
}

TEST_F(DeviceTreeTest, ARawCompatibleIdListIsGivenByteForByte) {
    // 512 bytes of "A" without any terminator, then an entry past them.
    m_sim.Load(std::string(kDisk) +
               "drive E attach card-reader\ndrive E compatible-ids raw 4100 times 256\n");
    DEVINST disk = Interfaces(kDiskInterface).at(0).devInst;
    std::vector<std::uint8_t> list(1024, 0xEE);
    ULONG length = 512;
    EXPECT_EQ(::CM_Get_DevNode_Registry_PropertyW(disk, CM_DRP_COMPATIBLEIDS, nullptr, list.data(), &length, 0),
              CONFIGRET(CR_SUCCESS));
    EXPECT_EQ(length, 512u);
    for (std::size_t i = 0; i < 512; ++i)
        ASSERT_EQ(list[i], i % 2 ? 0x00 : 0x41) << i;
    EXPECT_EQ(list[512], 0xEE);
    // One byte more than the buffer does not fit, and nothing is written.
    m_sim.Load(std::string(kDisk) + "drive E attach card-reader\ndrive E compatible-ids raw 41 times 513\n");
    disk = Interfaces(kDiskInterface).at(0).devInst;
    list.assign(1024, 0xEE);
    length = 512;
    EXPECT_EQ(::CM_Get_DevNode_Registry_PropertyW(disk, CM_DRP_COMPATIBLEIDS, nullptr, list.data(), &length, 0),
              CONFIGRET(CR_BUFFER_SMALL));
    EXPECT_EQ(length, 513u);
    EXPECT_EQ(list[0], 0xEE);
}

TEST_F(DeviceTreeTest, CallsFailOnDemand) {
    const std::string reader = std::string(kDisk) + "drive E attach card-reader\n";
    m_sim.Load(reader + "fail SetupDiGetClassDevsW after 1 times 1");
    EXPECT_EQ(Interfaces(kVolumeInterface).size(), 1u);
    EXPECT_EQ(::SetupDiGetClassDevsW(&kDiskInterface, nullptr, nullptr, kPresentInterfaces), INVALID_HANDLE_VALUE);
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(Interfaces(kDiskInterface).size(), 1u);

    m_sim.Load(reader + "fail SetupDiGetDeviceInterfaceDetailW");
    HDEVINFO set = ::SetupDiGetClassDevsW(&kDiskInterface, nullptr, nullptr, kPresentInterfaces);
    SP_DEVICE_INTERFACE_DATA data = {};
    data.cbSize = sizeof data;
    ASSERT_TRUE(::SetupDiEnumDeviceInterfaces(set, nullptr, &kDiskInterface, 0, &data));
    DWORD size = 0;
    EXPECT_FALSE(::SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr));
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_TRUE(::SetupDiDestroyDeviceInfoList(set));

    m_sim.Load(reader + "fail CM_Get_DevNode_Registry_PropertyW\nfail CM_Get_Device_ID_ListW\n"
                        "fail IOCTL_STORAGE_GET_DEVICE_NUMBER disk\nfail CM_Get_Parent\nfail CM_Get_Device_IDW");
    const Interface disk = Interfaces(kDiskInterface).at(0);
    const Interface volume = Interfaces(kVolumeInterface).at(0);
    EXPECT_EQ(CompatibleIds(disk.devInst), std::nullopt);
    EXPECT_EQ(RemovalRelations(kReaderId), std::nullopt);
    DEVINST parent = 0;
    EXPECT_EQ(::CM_Get_Parent(&parent, volume.devInst, 0), CONFIGRET(CR_FAILURE));
    wchar_t id[200];
    EXPECT_EQ(::CM_Get_Device_IDW(disk.devInst, id, 200, 0), CONFIGRET(CR_FAILURE));
    // The disk's interface fails, its drive does not.
    EXPECT_EQ(DeviceNumber(disk.path).DeviceNumber, 0xFFFFFFFFu);
    EXPECT_EQ(DeviceNumber(L"\\\\.\\E:").DeviceNumber, 1u);

    m_sim.Load(reader + "fail CreateFileW volume");
    EXPECT_EQ(DeviceNumber(L"\\\\.\\E:").DeviceNumber, 0xFFFFFFFFu);
    EXPECT_EQ(DeviceNumber(disk.path).DeviceNumber, 1u);
    // A path no interface has opens nothing.
    EXPECT_EQ(DeviceNumber(L"\\\\?\\usbstor#none#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}").DeviceNumber, 0xFFFFFFFFu);
}

TEST_F(DeviceTreeTest, ShellExecuteStartsNothing) {
    m_sim.Load("fail ShellExecuteW after 1");
    const HWND owner = reinterpret_cast<HWND>(0x1234);
    EXPECT_GT(reinterpret_cast<INT_PTR>(::ShellExecuteW(owner, nullptr, L"C:\\Program Files\\X\\CARDWELL.EXE",
                                                        L"E:", nullptr, SW_HIDE)),
              32);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", L"C:\\X\\CARDWELL.EXE", L"E: /Q",
                                                        L"C:\\X", SW_SHOW)),
              INT_PTR(SE_ERR_FNF));
    const std::vector<std::string> expected = {
        "ShellExecuteW owner=0x1234 verb=(none) file=C:\\Program Files\\X\\CARDWELL.EXE directory=(none) show=0 "
        "parameters=E:",
        "ShellExecuteW owner=0x0 verb=open file=C:\\X\\CARDWELL.EXE directory=C:\\X show=5 parameters=E: /Q -> fail",
    };
    EXPECT_EQ(m_sim.Log(), expected);
}

TEST_F(DeviceTreeTest, AnSdSlotAnswersSendCsdOnItsVolume) {
    struct Case {
        const char* card;
        std::uint8_t structureByte;
    };
    const Case cases[] = {
        {"", 0x00},
        {"disk 1 csd 2.0 c-size 100", 0x40},
        {"disk 1 csd structure 2", 0x80},
        {"disk 1 csd structure 3", 0xC0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        m_sim.Load(std::string(kDisk) + "drive E attach sd-slot\n" + c.card);
        std::wstring name = VolumeName(L"E:\\");
        name.pop_back();
        UniqueHandle volume = Open(name.c_str());
        ASSERT_TRUE(volume.IsValid());
        std::vector<std::uint8_t> record = SdRecord(kSendCsd, 16);
        DWORD returned = 0;
        ASSERT_EQ(SendRecord(volume.Get(), record, returned), NO_ERROR);
        EXPECT_EQ(record[54] & 0xC0, c.structureByte);
    }
}

TEST_F(DeviceTreeTest, BadTreeLinesAreRefused) {
    const char* const lines[] = {
        "drive F attach sd-slot",                  // no such drive
        "drive E attach floppy",
        "drive E attach usb-stick usbstor-sd",     // only readers mark their disks
        "drive E attach card-reader extra",
        "drive E attach sd-slot\ndrive E attach card-reader",
        "drive E disk-id X",                       // before the attach line
        "drive E attach network\ndrive E disk-id X",
        "drive E attach cd-rom\ndrive E volume-parent disk",
        "drive E attach sd-slot\ndrive E volume-parent controller",
        "drive E attach sd-slot\ndrive E disk-id",
        "drive E attach sd-slot\ndrive E disk-id A B",
        "drive E attach sd-slot\ndrive E compatible-ids raw 4",
        "drive E attach sd-slot\ndrive E compatible-ids raw 4G",
        "drive E attach sd-slot\ndrive E compatible-ids raw 41 times 0",
        "drive E attach sd-slot\ndrive E compatible-ids raw 41 times 65537",
        "drive E attach sd-slot\ndrive E compatible-ids raw 41 twice 2",
        "drive E attach sd-slot\ndrive E removal-relations unreadable volume",
    };
    for (const char* text : lines) {
        const std::string scenario = std::string(kDisk) + text;
        const int bad = 3 + static_cast<int>(std::string(text).find('\n') != std::string::npos);
        EXPECT_EQ(m_sim.TryLoad(scenario), bad) << text;
    }
    const std::string longId(141, 'A');
    EXPECT_EQ(m_sim.TryLoad(std::string(kDisk) + "drive E attach sd-slot\ndrive E disk-id " + longId), 4);
    EXPECT_EQ(m_sim.TryLoad(std::string(kDisk) + "drive E attach sd-slot\ndrive E disk-id " + longId.substr(1)), 0);
}

} // namespace
