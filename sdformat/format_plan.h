#pragma once

#include "build_sd_format.h"
#include "device_card.h"
#include "format_options.h"
#include "image_state.h"
#include "sd_card_info.h"
#include "sd_format_layout.h"

// The card an image or a device stands for and the layout it gets.
struct FormatPlan {
    SDCardInfo card;
    // What the card gets if it is an SDXC card.
    SdxcFileSystem sdxc = SdxcFileSystem::kExFat;
    SDFormatLayout layout;
};

// Works out the whole layout from the options and what the image holds or
// the device reports, so that every bad input is refused before anything is
// touched. Throws CliError.
FormatPlan PlanFormat(const FormatOptions& options, const ImageState& image);
FormatPlan PlanFormat(const FormatOptions& options, const DeviceCard& device);
