#include "sd_drive.h"

#include "volume_identity.h"

SDDrive::SDDrive(int driveNumber) : m_nDrive(driveNumber) {}

SDDrive::~SDDrive() = default;

void SDDrive::RequireGeometry() const {
    if (m_cardInfo.heads == 0 || m_cardInfo.sectorsPerTrack == 0)
        throw ErrorObject(kOriginCore, kLocNoGeometry, kErrGeneral);
}

bool SDDrive::CheckVolume(std::uint32_t serialNumber, const wchar_t* fileSystemName) {
    VolumeIdentity volume;
    const SectorReader read = [this](std::uint32_t sector, std::uint8_t* buffer) {
        try {
            ReadSectors(buffer, sector, 1);
            return true;
        } catch (const ErrorObject&) {
            return false;
        }
    };
    return IdentifyFatVolume(read, volume) && volume.Matches(serialNumber, fileSystemName);
}
