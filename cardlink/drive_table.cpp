#include "drive_table.h"

#include <cstring>

namespace {

void ClearEntry(DriveEntry& entry) {
    entry = {};
    entry.boundKey = kNoKey;
}

} // namespace

void DriveTable::Clear() {
    for (DriveEntry& entry : m_entries)
        ClearEntry(entry);
}

void DriveTable::Scan(IDrvCheck& checker) {
    for (std::uint32_t drive = kFirstVolumeDrive; drive <= kLastDrive; ++drive) {
        DriveVolume volume;
        volume.driveNumber = drive;
        DriveEntry& entry = m_entries[drive];
        if (!checker.GetVolumeName(volume) || !checker.IsSDDevice(volume)) {
            ClearEntry(entry);
            continue;
        }
        if (!entry.valid || std::strcmp(entry.volumeName, volume.volumeName) != 0) {
            entry.valid = true;
            entry.driveNumber = drive;
            std::memcpy(entry.volumeName, volume.volumeName, kVolumeNameBytes);
        }
    }
}

std::uint32_t DriveTable::BindDrive(std::uint16_t key) {
    for (std::uint32_t drive = 1; drive <= kLastDrive; ++drive) {
        const DriveEntry& entry = m_entries[drive];
        if (entry.valid && entry.bound && entry.boundKey == key)
            return drive;
    }
    for (std::uint32_t drive = 1; drive <= kLastDrive; ++drive) {
        DriveEntry& entry = m_entries[drive];
        if (entry.valid && !entry.bound) {
            entry.boundKey = key;
            entry.bound = true;
            return drive;
        }
    }
    return 0;
}
