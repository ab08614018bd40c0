// The drive factory belongs with the drive family, though it is a member of the binding.
#include <windows.h>

#include "sd_device_manager.h"
#include "sd_drive_2000.h"
#include "sd_drive_98.h"

std::unique_ptr<SDDrive> SDDeviceManager::CreateDrive(int driveNumber) {
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!::GetVersionExW(&version))
        return nullptr;
    switch (version.dwPlatformId) {
    case VER_PLATFORM_WIN32_NT:
        if (version.dwMajorVersion <= 4)
            return nullptr;
        return std::make_unique<SDDrive2000>(this, driveNumber);
    case VER_PLATFORM_WIN32_WINDOWS:
        if (version.dwMajorVersion == 4 && version.dwMinorVersion == 0)
            return nullptr;
        return std::make_unique<SDDrive98>(this, driveNumber);
    default:
        return nullptr;
    }
}
