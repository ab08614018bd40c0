#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What a system reports for a mounted FAT volume.
struct VolumeIdentity {
    std::uint32_t serialNumber = 0;
    std::wstring fileSystemName; // L"FAT" or L"FAT32"

    // A serial number of 0 and a null name match any.
    bool Matches(std::uint32_t serial, const wchar_t* name) const {
        return (!name || fileSystemName == name) && (serial == 0 || serial == serialNumber);
    }
};

// Reads one 512-byte sector of the medium; false if it cannot.
using SectorReader = std::function<bool(std::uint32_t sector, std::uint8_t* buffer)>;

// True when a sector ends in the boot signature 0x55 0xAA.
bool HasBootSignature(const std::uint8_t* sector);

// True for a 512-byte boot sector whose parameter block a FAT driver would accept.
bool IsFatBootSector(const std::uint8_t* sector);

// Finds the FAT volume of a medium (in its first partition, or covering the
// whole medium) and reads its identity from the boot sector. False when the
// medium holds no recognisable FAT volume.
bool IdentifyFatVolume(const SectorReader& read, VolumeIdentity& identity);
