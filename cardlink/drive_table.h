#pragma once

#include <cstdint>

#include "drive_volume.h"
#include "drv_check.h"

// What the last scan found behind one drive letter.
struct DriveEntry {
    std::uint32_t driveNumber;          // the entry's own index while valid, else 0
    char volumeName[kVolumeNameBytes];  // as GetVolumeName gives it
    bool valid;                         // an SD card drive
    std::uint16_t boundKey;             // tied by DDSysDrive; kNoKey when none
    bool bound;
};

constexpr std::uint16_t kNoKey = 0xFFFF;

// The SD card drives of the process, by drive number (entry 0 is never valid).
class DriveTable {
public:
    DriveTable() { Clear(); }

    // Every entry cleared, with no drive and no key.
    void Clear();

    // Asks the checker about C: to Z:, in order. A drive that is an SD card drive
    // keeps its key even when its volume changed; any other drive loses its entry.
    void Scan(IDrvCheck& checker);

    // drive: 0 to 26.
    const DriveEntry& Entry(std::uint32_t drive) const { return m_entries[drive]; }

    // The SD drive tied to key, else the first untied one, tied to it now; 0
    // when every SD drive is tied to another key.
    std::uint32_t BindDrive(std::uint16_t key);

private:
    DriveEntry m_entries[kLastDrive + 1];
};
