#include "requests.h"

#include <winioctl.h>

#include <iterator>

#include "dos_ioctl.h"
#include "sd_command.h"
#include "text.h"

namespace {

constexpr unsigned kDevices = TargetBit(Target::kVolume) | TargetBit(Target::kDisk);

constexpr RequestInfo kRequests[] = {
    {"CreateFileW", Request::kCreateFile, RequestKind::kCall, 0, kDevices | TargetBit(Target::kVwin32)},
    {"CreateFileA", Request::kCreateFileA, RequestKind::kCall, 0, kDevices | TargetBit(Target::kVwin32)},
    {"IOCTL_STORAGE_GET_DEVICE_NUMBER", Request::kDeviceNumber, RequestKind::kStorageControl,
     IOCTL_STORAGE_GET_DEVICE_NUMBER, kDevices},
    {"IOCTL_DISK_GET_DRIVE_GEOMETRY_EX", Request::kGeometry, RequestKind::kStorageControl,
     IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, kDevices},
    {"FSCTL_LOCK_VOLUME", Request::kLockVolume, RequestKind::kStorageControl, FSCTL_LOCK_VOLUME, kDevices},
    {"FSCTL_UNLOCK_VOLUME", Request::kUnlockVolume, RequestKind::kStorageControl, FSCTL_UNLOCK_VOLUME, kDevices},
    {"FSCTL_DISMOUNT_VOLUME", Request::kDismountVolume, RequestKind::kStorageControl, FSCTL_DISMOUNT_VOLUME,
     kDevices},
    {"IOCTL_DISK_UPDATE_PROPERTIES", Request::kUpdateProperties, RequestKind::kStorageControl,
     IOCTL_DISK_UPDATE_PROPERTIES, kDevices},
    {"IOCTL_STORAGE_QUERY_PROPERTY", Request::kQueryProperty, RequestKind::kStorageControl,
     IOCTL_STORAGE_QUERY_PROPERTY, kDevices},
    {"IOCTL_DISK_IS_WRITABLE", Request::kIsWritable, RequestKind::kStorageControl, IOCTL_DISK_IS_WRITABLE, kDevices},
    {"IOCTL_STORAGE_CHECK_VERIFY2", Request::kCheckVerify, RequestKind::kStorageControl, IOCTL_STORAGE_CHECK_VERIFY2,
     kDevices},
    {"IOCTL_STORAGE_GET_MEDIA_TYPES_EX", Request::kMediaTypes, RequestKind::kStorageControl,
     IOCTL_STORAGE_GET_MEDIA_TYPES_EX, kDevices},
    {"IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS", Request::kDiskExtents, RequestKind::kStorageControl,
     IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, TargetBit(Target::kVolume)},
    {"IOCTL_DISK_GET_LENGTH_INFO", Request::kLengthInfo, RequestKind::kStorageControl, IOCTL_DISK_GET_LENGTH_INFO,
     kDevices},
    // A rule may name one command: "index I".
    {"IOCTL_SFFDISK_DEVICE_COMMAND", Request::kSdCommand, RequestKind::kStorageControl, kSdDeviceCommand,
     TargetBit(Target::kVolume)},
    {"SetFilePointer", Request::kSetFilePointer, RequestKind::kCall, 0, kDevices},
    {"ReadFile", Request::kReadFile, RequestKind::kCall, 0, kDevices},
    {"WriteFile", Request::kWriteFile, RequestKind::kCall, 0, kDevices},
    {"VirtualAlloc", Request::kVirtualAlloc, RequestKind::kCall, 0, 0},
    {"GetVersionExW", Request::kGetVersion, RequestKind::kCall, 0, 0},
    {"GetVolumeInformationW", Request::kGetVolumeInformation, RequestKind::kCall, 0, 0},
    {"GetVolumeNameForVolumeMountPointA", Request::kVolumeNameA, RequestKind::kCall, 0, 0},
    {"GetVolumeNameForVolumeMountPointW", Request::kVolumeNameW, RequestKind::kCall, 0, 0},
    {"vwin32:0x086F", Request::kVwin32DriveMap, RequestKind::kDosIoctl, kMinorGetDriveMap, 0},
    {"vwin32:0x084B", Request::kVwin32Lock, RequestKind::kDosIoctl, kMinorLockPhysical, 0},
    {"vwin32:0x086B", Request::kVwin32Unlock, RequestKind::kDosIoctl, kMinorUnlockPhysical, 0},
    {"OpenProcessToken", Request::kOpenProcessToken, RequestKind::kCall, 0, 0},
    // Only the call that passes a buffer: the length query fails anyway.
    {"GetTokenInformation", Request::kGetTokenInformation, RequestKind::kCall, 0, 0},
    {"AllocateAndInitializeSid", Request::kAllocateSid, RequestKind::kCall, 0, 0},
    {"CreateThread", Request::kCreateThread, RequestKind::kCall, 0, 0},
    {"CreateProcessW", Request::kCreateProcess, RequestKind::kCall, 0, 0},
    {"ShellExecuteW", Request::kShellExecute, RequestKind::kCall, 0, 0},
    {"SetupDiGetClassDevsW", Request::kGetClassDevs, RequestKind::kCall, 0, 0},
    {"SetupDiEnumDeviceInterfaces", Request::kEnumInterfaces, RequestKind::kCall, 0, 0},
    // The size query and the read count alike.
    {"SetupDiGetDeviceInterfaceDetailW", Request::kInterfaceDetail, RequestKind::kCall, 0, 0},
    {"SetupDiGetDeviceInstanceIdW", Request::kInstanceId, RequestKind::kCall, 0, 0},
    {"CM_Get_Parent", Request::kGetParent, RequestKind::kCall, 0, 0},
    {"CM_Get_DevNode_Registry_PropertyW", Request::kDevNodeProperty, RequestKind::kCall, 0, 0},
    {"CM_Get_Device_IDW", Request::kGetDeviceId, RequestKind::kCall, 0, 0},
    {"CM_Get_Device_ID_ListW", Request::kGetDeviceIdList, RequestKind::kCall, 0, 0},
};

} // namespace

const RequestInfo* FindRequest(const std::string& name) {
    for (const RequestInfo& info : kRequests)
        if (EqualsNoCase(name, info.name))
            return &info;
    return nullptr;
}

const RequestInfo* FindRequest(RequestKind kind, DWORD code) {
    for (const RequestInfo& info : kRequests)
        if (info.kind == kind && info.code == code)
            return &info;
    return nullptr;
}
