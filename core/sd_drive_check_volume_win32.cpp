#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "sd_drive.h"

bool SDDrive::CheckVolume(std::uint32_t serialNumber, const wchar_t* fileSystemName) {
    wchar_t root[4];
    std::swprintf(root, 4, L"%c:\\", DriveLetter());

    DWORD volumeSerial = 0, maxComponent = 0, flags = 0;
    wchar_t fsName[100] = L"";
    // No system dialog for a missing or unreadable medium.
    SetErrorMode(SEM_FAILCRITICALERRORS);
    const BOOL ok = GetVolumeInformationW(root, nullptr, 0, &volumeSerial, &maxComponent, &flags,
                                          fsName, 100);
    SetErrorMode(0);
    if (!ok)
        return false;
    if (fileSystemName && std::wcscmp(fileSystemName, fsName) != 0)
        return false;
    return serialNumber == 0 || serialNumber == volumeSerial;
}
