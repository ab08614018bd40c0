#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// What the system's FAT driver mounts from a disk: the volume's serial number
// and whether its parameter block has the FAT32 layout.
struct FatVolume {
    std::uint32_t serialNumber = 0; // 0 without an extended boot signature
    bool fat32 = false;
};

// Reads one 512-byte sector of a disk; false past its end.
using SectorSource = std::function<bool(std::uint32_t sector, std::uint8_t* buffer)>;

// The FAT volume that fills the disk, or else the one in its first
// partition; none when neither holds a boot sector a FAT driver accepts.
std::optional<FatVolume> FindFatVolume(const SectorSource& read);
