// The drive's platform half on Windows: the DD handle and the system's view of the volume.
#include <windows.h>

#include <cwchar>

#include "sd_device_manager.h"
#include "sd_drive.h"

namespace {
constexpr std::uint32_t kSectorBytes = 512;
}

SDDrive::~SDDrive() {
    ReleaseCard();
}

void SDDrive::OpenCard() {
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

void SDDrive::CloseCard() {
    if (m_hCard == 0)
        return;
    const std::uint32_t handle = m_hCard;
    m_hCard = 0;
    m_pDeviceManager->Fini(handle);
}

void SDDrive::ReleaseCard() noexcept {
    try {
        CloseCard();
    } catch (const ErrorObject&) {
        // A destructor has no one to tell; the handle is gone either way.
    }
}

bool SDDrive::CheckVolume(std::uint32_t serialNumber, const wchar_t* fileSystemName) {
    const wchar_t root[] = {DriveLetter(), L':', L'\\', L'\0'};

    DWORD volumeSerial = 0, maxComponent = 0, flags = 0;
    wchar_t fsName[100] = L"";
    // No system dialog for a missing or unreadable medium.
    ::SetErrorMode(SEM_FAILCRITICALERRORS);
    const BOOL ok = ::GetVolumeInformationW(root, nullptr, 0, &volumeSerial, &maxComponent, &flags,
                                            fsName, 100);
    ::SetErrorMode(0);
    if (!ok)
        return false;
    if (fileSystemName && std::wcscmp(fileSystemName, fsName) != 0)
        return false;
    return serialNumber == 0 || serialNumber == volumeSerial;
}
