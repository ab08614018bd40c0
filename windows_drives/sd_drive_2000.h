#pragma once

#include "sd_managed_drive.h"
#include "unique_handle.h"
#include "virtual_buffer.h"

// The drive on Windows 2000 and later: the card is identified through the
// device manager, then reached through its volume, which is locked and
// dismounted, and the physical drive that holds it, written from sector 0.
class SDDrive2000 : public SDManagedDrive {
public:
    SDDrive2000(SDDeviceManager* deviceManager, int driveNumber);

    int IsNotReady() override;
    int Lock() override;
    void Unlock() override;
    void ReadSectors(void* buffer, std::uint32_t firstSector, std::uint32_t count) override;
    void WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) override;

private:
    // The staging buffer, at least size bytes; location names the failure
    // when there is no memory for it.
    void* Staging(std::uint32_t size, std::int32_t location);

    // Declared before the volume, so that the volume is closed first.
    UniqueHandle m_hPhysicalDrive;
    UniqueHandle m_hVolume;
    DWORD m_nPhysicalDrive = 0;
    bool m_bWindows2000 = false;
    // Unbuffered transfers take sector-aligned memory: a caller's buffer that
    // is not page-aligned is staged in this one, taken at the first such
    // transfer of a run and released when the run ends, at Unlock.
    VirtualBuffer m_staging;
};

// Where the NT drive throws.
enum : std::int32_t {
    kLocOpenVolume = 644,
    kLocDeviceNumber = 652,
    kLocOpenPhysicalDrive = 660,
    kLocDriveGeometry = 668,
    kLocReadBuffer = 815,
    kLocReadFile = 827,
    kLocWriteBuffer = 856,
    kLocWriteFile = 871,
};
