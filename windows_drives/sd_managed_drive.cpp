#include "sd_managed_drive.h"

#include "mounted_volume.h"
#include "sd_device_manager.h"
#include "sector.h"

SDManagedDrive::SDManagedDrive(SDDeviceManager* deviceManager, int driveNumber)
    : SDDrive(driveNumber), m_pDeviceManager(deviceManager) {}

SDManagedDrive::~SDManagedDrive() {
    ReleaseCard();
}

int SDManagedDrive::IsNotReady() {
    return m_hCard == 0 ? 1 : 0;
}

void SDManagedDrive::OpenCard() {
    if (m_hCard != 0)
        return;
    m_pDeviceManager->Init(&m_hCard, m_nDrive);
    if (m_hCard == 0)
        throw ErrorObject(kOriginCore, kLocNoHandle, kErrGeneral);
    try {
        m_pDeviceManager->Identify(m_cardInfo, m_hCard);
        m_pCardInfo = &m_cardInfo;
        m_pDeviceManager->SecureIdentify(&m_cardInfo.protectedSectors, m_hCard);
        if (m_cardInfo.bytesPerSector != kSectorBytes) {
            const std::uint32_t factor = m_cardInfo.bytesPerSector / kSectorBytes;
            m_cardInfo.totalSectors *= factor;
            m_cardInfo.protectedSectors *= factor;
            m_cardInfo.bytesPerSector = kSectorBytes;
        }
    } catch (const ErrorObject& error) {
        const std::uint32_t handle = m_hCard;
        m_hCard = 0;
        m_pDeviceManager->Fini(handle);
        throw ErrorObject(error);
    }
}

void SDManagedDrive::CloseCard() {
    if (m_hCard == 0)
        return;
    const std::uint32_t handle = m_hCard;
    m_hCard = 0;
    m_pDeviceManager->Fini(handle);
}

void SDManagedDrive::ReleaseCard() noexcept {
    try {
        CloseCard();
    } catch (const ErrorObject&) {
        // A destructor has no one to tell; the handle is gone either way.
    }
}

bool SDManagedDrive::CheckVolume(std::uint32_t serialNumber, const wchar_t* fileSystemName) {
    VolumeIdentity volume;
    return QueryMountedVolume(DriveLetter(), volume) && volume.Matches(serialNumber, fileSystemName);
}
