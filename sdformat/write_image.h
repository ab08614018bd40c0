#pragma once

#include <cstdint>

#include "format_options.h"
#include "format_plan.h"
#include "format_progress.h"
#include "image_file.h"

// Formats a locked image, already sized to the planned card, through an
// image drive; then flushes it, checks that its size stayed the card's and
// reads the system area back. Returns the volume serial written. Throws
// CliError, Interrupted, and ErrorObject for what the drive or the core refuse.
std::uint32_t WriteImage(ImageFile& file, const FormatOptions& options, const FormatPlan& plan,
                         FormatProgress* progress);
