#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "build_sd_format.h"

// What the command line asks for; geometry and size left unset take their defaults.
struct FormatOptions {
    std::string imagePath; // the image file, or the block device
    std::optional<std::uint32_t> sectors;
    bool full = false;
    std::optional<std::uint32_t> protectedSectors; // unset: 0, or what the card reports
    std::optional<std::uint16_t> heads;
    std::optional<std::uint16_t> sectorsPerTrack;
    std::optional<std::uint32_t> serial;
    // --exfat or --fat32; unset: what the SD rules give the card.
    std::optional<SdxcFileSystem> fileSystem;
    bool force = false; // format a file that holds no card image, or a disk that is no card
    bool dryRun = false;
    bool json = false;
    bool help = false;
};
