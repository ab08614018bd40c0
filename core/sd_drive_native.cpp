// The drive's platform half where there is no device manager and no system
// that mounts the card.
#include <cwchar>

#include "sd_drive.h"
#include "volume_identity.h"

SDDrive::~SDDrive() = default;

// The volume is what the card's boot sector says.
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
    if (!IdentifyFatVolume(read, volume))
        return false;
    if (fileSystemName && volume.fileSystemName != fileSystemName)
        return false;
    return serialNumber == 0 || serialNumber == volume.serialNumber;
}
