#pragma once

#include <cstdint>

#include "format_options.h"
#include "format_plan.h"

// Sizes the image if asked, then formats it through an image drive as
// planned. Returns the volume serial written. Throws CliError, and
// ErrorObject for what the drive or the core refuse.
std::uint32_t RunFormat(const FormatOptions& options, const FormatPlan& plan);
