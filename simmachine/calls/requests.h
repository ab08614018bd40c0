#pragma once

#include <windows.h>

#include <string>

// The calls and device requests a scenario can make fail on demand.
enum class Request {
    kCreateFile,
    kCreateFileA,
    kDeviceNumber,
    kGeometry,
    kLockVolume,
    kUnlockVolume,
    kDismountVolume,
    kUpdateProperties,
    kQueryProperty,
    kIsWritable,
    kCheckVerify,
    kMediaTypes,
    kDiskExtents,
    kLengthInfo,
    kSdCommand,
    kSetFilePointer,
    kReadFile,
    kWriteFile,
    kVirtualAlloc,
    kGetVersion,
    kGetVolumeInformation,
    kVolumeNameA,
    kVolumeNameW,
    kVwin32DriveMap,
    kVwin32Lock,
    kVwin32Unlock,
    kOpenProcessToken,
    kGetTokenInformation,
    kAllocateSid,
    kCreateThread,
    kCreateProcess,
    kShellExecute,
    kGetClassDevs,
    kEnumInterfaces,
    kInterfaceDetail,
    kInstanceId,
    kGetParent,
    kDevNodeProperty,
    kGetDeviceId,
    kGetDeviceIdList,
};

// What a device handle of the machine stands for; kAny only in failure rules.
enum class Target { kAny, kVolume, kDisk, kVwin32 };

// How a request reaches the machine: a plain call, a storage or file-system
// control code, or an MS-DOS IOCTL minor code sent through vwin32.
enum class RequestKind { kCall, kStorageControl, kDosIoctl };

struct RequestInfo {
    const char* name;
    Request request;
    RequestKind kind;
    DWORD code;       // control code or IOCTL minor code; 0 for plain calls
    unsigned targets; // bits of the targets a failure rule may name
};

constexpr unsigned TargetBit(Target target) {
    return 1u << static_cast<unsigned>(target);
}

// Null when the name is not one of the requests.
const RequestInfo* FindRequest(const std::string& name);
const RequestInfo* FindRequest(RequestKind kind, DWORD code);
