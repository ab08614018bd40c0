#pragma once

#include <windows.h>

#include "sd_managed_drive.h"
#include "unique_handle.h"

// The drive on Windows 98 and Me: sector transfers go through the device
// manager on a DD handle kept open for the object's life; exclusive access
// joins the device manager's lock with the system's physical-volume locks.
class SDDrive98 : public SDManagedDrive {
public:
    SDDrive98(SDDeviceManager* deviceManager, int driveNumber);
    ~SDDrive98() override;

    int IsNotReady() override;
    int Lock() override;
    void Unlock() override;
    void ReadSectors(void* buffer, std::uint32_t firstSector, std::uint32_t count) override;
    void WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) override;

private:
    // One DOS generic IOCTL through vwin32; true when it succeeded.
    bool DosIoctl(DWORD function, DWORD ebx, DWORD edx);
    bool LockPhysicalVolume(DWORD permissions);
    bool UnlockPhysicalVolume(DWORD permissions);

    UniqueHandle m_hVwin32;
    DWORD m_nBiosUnit = 0;
};

// Where the 9x drive throws.
enum : std::int32_t {
    kLocOpenVwin32 = 405,
    kLocDriveMap = 423,
};
