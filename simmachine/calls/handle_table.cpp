#include "handle_table.h"

#include <winioctl.h>

std::string DeviceHandle::Name() const {
    switch (kind) {
    case Target::kVolume:
        return std::string("volume:") + static_cast<char>(letter);
    case Target::kDisk:
        return (cdRom ? "cdrom:" : "disk:") + std::to_string(disk);
    default:
        return "vwin32";
    }
}

bool DeviceHandle::Allows(DWORD controlCode) const {
    const DWORD access = (controlCode >> 14) & 3;
    return (!(access & FILE_READ_ACCESS) || canRead) && (!(access & FILE_WRITE_ACCESS) || canWrite);
}

std::string SystemObject::Name() const {
    switch (kind) {
    case kToken:
        return "token";
    case kProcess:
        return "process";
    default:
        return "thread";
    }
}

std::string DeviceInfoSet::Name() const {
    return std::string("devinfo:") + DeviceClassOf(interfaceClass).name;
}
