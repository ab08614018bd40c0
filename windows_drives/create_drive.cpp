#include "create_drive.h"

#include <windows.h>

#include "sd_drive_2000.h"
#include "sd_drive_98.h"

std::unique_ptr<SDDrive> CreateDrive(SDDeviceManager& manager, int driveNumber) {
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!::GetVersionExW(&version))
        return nullptr;
    switch (version.dwPlatformId) {
    case VER_PLATFORM_WIN32_NT:
        if (version.dwMajorVersion <= 4)
            return nullptr;
        return std::make_unique<SDDrive2000>(&manager, driveNumber);
    case VER_PLATFORM_WIN32_WINDOWS:
        if (version.dwMajorVersion == 4 && version.dwMinorVersion == 0)
            return nullptr;
        return std::make_unique<SDDrive98>(&manager, driveNumber);
    default:
        return nullptr;
    }
}
