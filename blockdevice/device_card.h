#pragma once

#include <cstdint>
#include <optional>

#include "block_device_facts.h"
#include "card_geometry_classes.h"

// What a disk tells of the card in it: the size the kernel gives it and, for
// an SD card on an SD host, what the card's own registers say.
struct DeviceCard {
    std::uint64_t bytes = 0;
    // From the card's SD status; 0 where there is none to read.
    std::uint32_t protectedSectors = 0;
    // The heads and sectors per track of the class of the capacity the CSD
    // gives (in 512-byte sectors, whatever block length the card counts in)
    // with the protected area; unset for a disk that is no SD card on an SD host.
    std::optional<CardGeometry> geometry;
};

// Throws DeviceError for a disk that holds no medium, one whose sectors are
// not 512 bytes, and an SD card whose CSD cannot be read.
DeviceCard ReadDeviceCard(const BlockDeviceFacts& disk);
