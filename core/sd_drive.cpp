#include "sd_drive.h"

SDDrive::SDDrive(SDDeviceManager* deviceManager, int driveNumber)
    : m_pDeviceManager(deviceManager), m_nDrive(driveNumber) {}

int SDDrive::IsNotReady() {
    return m_hCard == 0 ? 1 : 0;
}

void SDDrive::RequireGeometry() const {
    if (m_cardInfo.heads == 0 || m_cardInfo.sectorsPerTrack == 0)
        throw ErrorObject(kOriginCore, kLocNoGeometry, kErrGeneral);
}
