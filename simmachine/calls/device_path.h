#pragma once

#include <string>
#include <string_view>

// What a path given to CreateFileW or CreateFileA names, as far as the machine cares.
struct DevicePath {
    enum Kind {
        kFile,       // an ordinary file: not the machine's business
        kVolume,     // "\\.\E:"
        kVolumeName, // "\\?\Volume{GUID}": a volume by its name
        kDisk,       // "\\.\PhysicalDrive1"
        kVwin32,     // "\\.\vwin32"
        kInterface,  // "\\?\...#{GUID}": a device by the path of one of its interfaces
        kOther,      // any other device: never reaches the real system
    };
    Kind kind = kFile;
    wchar_t letter = 0;
    unsigned disk = 0;
    std::wstring guid; // a volume name's "{GUID}"
    std::wstring path; // an interface path as given
};

DevicePath ParseDevicePath(const wchar_t* path);

// True for "\\?\...#{GUID}", the shape of a device interface path.
bool IsInterfacePath(std::wstring_view path);

// The drive letter of a root "E:\" or "E:", upper case; 0 for anything else.
wchar_t ParseDriveRoot(const wchar_t* root);
