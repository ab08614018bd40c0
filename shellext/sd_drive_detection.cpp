#include "sd_drive_detection.h"

#include <winioctl.h>

#include <cwchar>
#include <vector>

#include "command_data.h"
#include "device_interfaces.h"
#include "formatter_launch.h"
#include "multi_sz.h"
#include "sd_commands.h"
#include "sd_markers.h"
#include "unique_handle.h"

namespace SdManager {

namespace {

// The device interface classes of volumes, disks and CD-ROM drives.
constexpr GUID kVolumeInterface = {0x53F5630D, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
constexpr GUID kDiskInterface = {0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
constexpr GUID kCdromInterface = {0x53F56308, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

constexpr std::size_t kVolumeIdChars = 1024;
// A larger detail record is no disk's.
constexpr DWORD kMaxDiskDetailBytes = 1024;

// The storage device number of an open device, or -1.
LONG DeviceNumberOf(HANDLE device) {
    STORAGE_DEVICE_NUMBER number = {};
    DWORD returned = 0;
    if (!::DeviceIoControl(device, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number, sizeof number, &returned,
                           nullptr))
        return -1;
    return static_cast<LONG>(number.DeviceNumber);
}

UniqueHandle OpenWithoutAccess(const wchar_t* path) {
    return UniqueHandle(
        ::CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
}

// Finds root's volume among the volume interfaces. True when its parent is an
// SD card disk; otherwise, when the volume was found, its instance ID is left
// in volumeId for the disks' removal relations. False with volumeId empty
// when root has no volume name or no volume interface is root's. A volume
// that cannot be read is passed over: root's may come after it.
bool IsVolumeParentSDDisk(const wchar_t* root, wchar_t (&volumeId)[kVolumeIdChars]) {
    volumeId[0] = L'\0';
    wchar_t rootVolume[kShellPathChars] = {};
    if (!::GetVolumeNameForVolumeMountPointW(root, rootVolume, kShellPathChars))
        return false;
    const DeviceInterfaceSet volumes(kVolumeInterface);
    if (!volumes.IsValid())
        return false;
    SP_DEVICE_INTERFACE_DATA data;
    for (DWORD index = 0; volumes.Interface(index, data); ++index) {
        const std::optional<InterfaceDetail> detail = InterfaceDetail::Query(volumes, data);
        if (!detail)
            continue;
        const std::wstring mountPoint = std::wstring(detail->DevicePath()) + L'\\';
        wchar_t volume[kShellPathChars] = {};
        if (!::GetVolumeNameForVolumeMountPointW(mountPoint.c_str(), volume, kShellPathChars) ||
            std::wcscmp(volume, rootVolume) != 0)
            continue;

        DEVINST parent = 0;
        DeviceText compatibleIds(kCompatibleIdChars);
        if (::CM_Get_Parent(&parent, detail->Device(), 0) == CR_SUCCESS)
            ReadCompatibleIds(parent, compatibleIds);
        if (HasSdCompatibleId(compatibleIds.Data(), compatibleIds.Chars()))
            return true;
        SP_DEVINFO_DATA device = detail->DeviceData();
        if (!::SetupDiGetDeviceInstanceIdW(volumes.Get(), &device, volumeId, kVolumeIdChars, nullptr))
            volumeId[0] = L'\0';
        return false;
    }
    return false;
}

// Whether an SD card disk lists the volume among its removal relations. A
// disk whose record, compatible IDs or removal relations cannot be read is
// no SD card disk that can tell: the walk goes on to the next.
bool IsVolumeRemovedWithSDDisk(const wchar_t* volumeId) {
    const DeviceInterfaceSet disks(kDiskInterface);
    if (!disks.IsValid())
        return false;
    DeviceText compatibleIds(kCompatibleIdChars);
    DeviceText diskId(kDeviceIdChars);
    DeviceText relations(kRemovalRelationChars);
    SP_DEVICE_INTERFACE_DATA data;
    for (DWORD index = 0; disks.Interface(index, data); ++index) {
        const std::optional<InterfaceDetail> detail = InterfaceDetail::Query(disks, data);
        if (!detail || !ReadCompatibleIds(detail->Device(), compatibleIds) ||
            !HasSdCompatibleId(compatibleIds.Data(), compatibleIds.Chars()))
            continue;
        if (!ReadDeviceId(detail->Device(), diskId) || !ReadRemovalRelations(diskId.Data(), relations))
            continue;
        if (IsInMultiSz(relations.Data(), volumeId, relations.Chars()))
            return true;
    }
    return false;
}

} // namespace

bool IsSDDrive(const wchar_t* root) {
    if (::GetDriveTypeW(root) != DRIVE_REMOVABLE)
        return false;
    if (IsVolumeOnSDDisk(root))
        return true;
    return HasSdMmcMarker(GetDiskDeviceId(root).c_str()) && IsCsdReadable(root);
}

bool IsVolumeOnSDDisk(const wchar_t* root) {
    wchar_t volumeId[kVolumeIdChars];
    if (IsVolumeParentSDDisk(root, volumeId))
        return true;
    return volumeId[0] != L'\0' && IsVolumeRemovedWithSDDisk(volumeId);
}

std::wstring GetDiskDeviceId(const wchar_t* root) {
    if (!root || std::wcslen(root) <= 2)
        return std::wstring();
    const LONG number = GetDeviceNumber(DriveArgument(root).c_str());
    if (number == -1)
        return std::wstring();
    const DEVINST disk = FindDiskDevInst(number, DRIVE_REMOVABLE);
    DeviceText id(kDeviceIdChars);
    if (disk == 0 || !ReadDeviceId(disk, id))
        return std::wstring();
    return id.Data();
}

LONG GetDeviceNumber(const wchar_t* driveName) {
    const std::wstring path = std::wstring(L"\\\\.\\") + driveName;
    const UniqueHandle drive = OpenWithoutAccess(path.c_str());
    if (!drive.IsValid())
        return -1;
    return DeviceNumberOf(drive.Get());
}

DEVINST FindDiskDevInst(LONG deviceNumber, UINT driveType) {
    const GUID* interfaceClass = nullptr;
    switch (driveType) {
    case DRIVE_REMOVABLE:
    case DRIVE_FIXED:
        interfaceClass = &kDiskInterface;
        break;
    case DRIVE_CDROM:
        interfaceClass = &kCdromInterface;
        break;
    default:
        return 0;
    }
    const DeviceInterfaceSet devices(*interfaceClass);
    if (!devices.IsValid())
        return 0;
    SP_DEVICE_INTERFACE_DATA data;
    for (DWORD index = 0; devices.Interface(index, data); ++index) {
        // A record too small for a path (size 0 among them) is refused by the read.
        const std::optional<InterfaceDetail> detail = InterfaceDetail::Query(devices, data, kMaxDiskDetailBytes);
        if (!detail)
            continue;
        const UniqueHandle device = OpenWithoutAccess(detail->DevicePath());
        if (device.IsValid() && DeviceNumberOf(device.Get()) == deviceNumber)
            return detail->Device();
    }
    return 0;
}

bool IsCsdReadable(const wchar_t* root) {
    CommandData command(kSendCsd.dataBytes);
    const SdCmdDescriptor& csd = kSendCsd.descriptor;
    command.SetCommand(csd.commandIndex, csd.commandClass, csd.transferDirection, csd.transferType, csd.responseType);
    return command.SendCommand(root) && IsKnownCsdStructure(command.Data());
}

} // namespace SdManager
