#include "sd_drive.h"

SDDrive::SDDrive(SDDeviceManager* deviceManager, int driveNumber)
    : m_pDeviceManager(deviceManager), m_nDrive(driveNumber) {}

SDDrive::~SDDrive() = default;

int SDDrive::IsNotReady() {
    return m_hCard == 0 ? 1 : 0;
}
