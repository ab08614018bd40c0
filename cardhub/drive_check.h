#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <set>

#include "drive_volume.h"

// How the card of an SD card drive is reached: through the SD bus, whose
// driver takes SD commands, or as the disk of a USB card reader.
enum class CardPath { kSdHost, kUsbReader };

// A drive letter that holds an SD card drive, and the disk behind it.
struct SdCardDrive {
    DriveVolume volume;       // the drive number and its volume GUID path
    std::uint32_t diskNumber; // of its physical drive
    CardPath path;
};

// The disks no drive may lie on: those of the Windows folder, the system
// folder and this library's own folder, and every disk that holds a fixed
// volume. Found once for a check of several drives.
class ExcludedDisks {
public:
    explicit ExcludedDisks(HMODULE library);
    bool Contains(std::uint32_t disk) const { return m_disks.count(disk) != 0; }

private:
    std::set<std::uint32_t> m_disks;
};

// The one check of whether a drive number (1 for A:) is an SD card drive:
// C: to Z:, a removable drive and no floppy, a volume on exactly one disk,
// that disk on the SD bus, or a removable USB disk of a known card reader or
// with the device tree's SD markers, no excluded disk, and sectors on it.
// Nothing is opened for writing and nothing is changed on any device.
std::optional<SdCardDrive> CheckSdCardDrive(std::uint32_t driveNumber, const ExcludedDisks& excluded);
