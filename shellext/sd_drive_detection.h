#pragma once

#include <windows.h>
#include <cfgmgr32.h>

#include <string>

// Whether a drive holds an SD memory card, from the device tree and, for
// SD/MMC readers, from the card itself. Every failure answers "no"; nothing
// is kept from one call to the next.
namespace SdManager {

// A removable drive root ("E:\") whose volume lies on an SD card disk, or
// whose disk is an SD/MMC reader with a card that answers SEND_CSD.
bool IsSDDrive(const wchar_t* root);

// The volume of root hangs below a disk whose compatible IDs mark an SD card
// disk, as its parent or among that disk's removal relations.
bool IsVolumeOnSDDisk(const wchar_t* root);

// The device instance ID of the disk that holds root's drive letter; empty
// when it cannot be found.
std::wstring GetDiskDeviceId(const wchar_t* root);

// The storage device number of a drive ("E:"), or -1.
LONG GetDeviceNumber(const wchar_t* driveName);

// The device node of the disk (DRIVE_REMOVABLE, DRIVE_FIXED) or CD-ROM
// (DRIVE_CDROM) with the storage device number; 0 when there is none.
DEVINST FindDiskDevInst(LONG deviceNumber, UINT driveType);

// The card in root's drive answers SEND_CSD with a CSD structure of version 1.0 or 2.0.
bool IsCsdReadable(const wchar_t* root);

} // namespace SdManager
