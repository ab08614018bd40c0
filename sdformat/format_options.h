#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the command line asks for; geometry and size left unset take their defaults.
struct FormatOptions {
    std::string imagePath;
    std::optional<std::uint32_t> sectors;
    bool full = false;
    std::uint32_t protectedSectors = 0;
    std::optional<std::uint16_t> heads;
    std::optional<std::uint16_t> sectorsPerTrack;
    std::optional<std::uint32_t> serial;
    bool force = false; // format a file that holds something other than a card image
    bool dryRun = false;
    bool json = false;
    bool help = false;
};
