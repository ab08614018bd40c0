#include "mounted_volume.h"

#include <windows.h>

bool QueryMountedVolume(wchar_t driveLetter, VolumeIdentity& volume) {
    const wchar_t root[] = {driveLetter, L':', L'\\', L'\0'};
    DWORD serial = 0, maxComponent = 0, flags = 0;
    wchar_t fileSystem[100] = L"";
    ::SetErrorMode(SEM_FAILCRITICALERRORS);
    const BOOL ok = ::GetVolumeInformationW(root, nullptr, 0, &serial, &maxComponent, &flags, fileSystem,
                                            sizeof fileSystem / sizeof fileSystem[0]);
    ::SetErrorMode(0);
    if (!ok)
        return false;
    volume.serialNumber = serial;
    volume.fileSystemName = fileSystem;
    return true;
}
