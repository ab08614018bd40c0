#pragma once

#include <cstdint>

#include "build_sd_format.h"
#include "format_progress.h"
#include "sd_drive.h"
#include "volume_serial.h"

// Sectors per WriteSectors call.
constexpr std::uint32_t kFormatChunkSectors = 64;

// Location of the error for a card too small to hold one data cluster.
constexpr std::int32_t kLocCardTooSmall = 600;

// Formats a created and locked drive: renders the system area and writes it
// from sector 0; a full format also fills the rest of the card with 0xFF.
// progress and serial may be null; sdxc says what cards above SDHC's largest get.
void FormatDrive(SDDrive& drive, bool full, FormatProgress* progress, VolumeSerialSource* serial = nullptr,
                 SdxcFileSystem sdxc = SdxcFileSystem::kFat32);
