#include "sd_drive_98.h"

#include "error_object.h"
#include "sd_device_manager.h"
#include "vwin32.h"

SDDrive98::SDDrive98(SDDeviceManager* deviceManager, int driveNumber)
    : SDManagedDrive(deviceManager, driveNumber) {
    // The DD handle stays open; the base releases it if a step below throws.
    OpenCard();
    RequireGeometry();

    m_hVwin32.Reset(::CreateFileW(L"\\\\.\\vwin32", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, 0, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!m_hVwin32.IsValid())
        throw ErrorObject(kOriginCore, kLocOpenVwin32, kErrOpenDevice);

    DriveMapInfo map = {};
    map.allocationLength = sizeof map;
    if (!DosIoctl(kGetDriveMapInfo, static_cast<DWORD>(m_nDrive), reinterpret_cast<DWORD>(&map)))
        throw ErrorObject(kOriginCore, kLocDriveMap, kErrDeviceControl);
    m_nBiosUnit = map.biosUnit;
}

SDDrive98::~SDDrive98() {
    // The DD handle goes before the vwin32 handle.
    ReleaseCard();
}

bool SDDrive98::DosIoctl(DWORD function, DWORD ebx, DWORD edx) {
    DiocRegisters registers = {};
    registers.eax = kDosGenericIoctl;
    registers.ecx = function;
    registers.ebx = ebx;
    registers.edx = edx;
    registers.flags = 1; // carry stays set unless the call succeeds
    DWORD returned = 0;
    const BOOL ok = ::DeviceIoControl(m_hVwin32.Get(), kVwin32DosIoctl, &registers, sizeof registers,
                                      &registers, sizeof registers, &returned, nullptr);
    return ok && (registers.flags & 1) == 0;
}

// Lock level 0 in the high byte of BX, the BIOS unit in the low byte.
bool SDDrive98::LockPhysicalVolume(DWORD permissions) {
    return DosIoctl(kLockPhysicalVolume, m_nBiosUnit & 0xFF, permissions);
}

bool SDDrive98::UnlockPhysicalVolume(DWORD permissions) {
    return DosIoctl(kUnlockPhysicalVolume, m_nBiosUnit & 0xFF, permissions);
}

int SDDrive98::IsNotReady() {
    return m_hCard == 0 || !m_hVwin32.IsValid() || m_nBiosUnit == 0 ? 1 : 0;
}

int SDDrive98::Lock() {
    if (m_bLocked)
        return 0;
    if (m_pDeviceManager->LockDrive(m_hCard) != 0)
        return 1;
    // A plain lock granted before a refused format lock stays in place.
    if (!LockPhysicalVolume(kLockPlain) || !LockPhysicalVolume(kLockFormat)) {
        m_pDeviceManager->UnlockDrive(m_hCard);
        return 1;
    }
    m_bLocked = 1;
    return 0;
}

void SDDrive98::Unlock() {
    if (!m_bLocked)
        return;
    m_bLocked = 0;
    m_pDeviceManager->UnlockDrive(m_hCard);
    UnlockPhysicalVolume(kLockFormat);
    UnlockPhysicalVolume(kLockPlain);
}

void SDDrive98::ReadSectors(void* buffer, std::uint32_t firstSector, std::uint32_t count) {
    m_pDeviceManager->ReadPT(buffer, count, firstSector, m_hCard);
}

void SDDrive98::WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) {
    m_pDeviceManager->WritePT(buffer, count, firstSector, m_hCard);
}
