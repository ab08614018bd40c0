#pragma once

#include "format_options.h"
#include "sd_card_info.h"
#include "sd_format_layout.h"

// The card an image stands for and the layout it gets.
struct FormatPlan {
    SDCardInfo card;
    SDFormatLayout layout;
};

// Looks at the image without opening it for writing and works out the whole
// layout, so that every bad input is refused before anything is touched.
// Throws CliError.
FormatPlan PlanFormat(const FormatOptions& options);
