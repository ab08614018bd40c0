#pragma once

#include <cstdint>

#include "format_options.h"
#include "format_plan.h"
#include "format_progress.h"
#include "sd_drive.h"

// Formats a drive with the volume serial the options fix (or one drawn from
// the time) and, on an SDXC card, the file system the plan chose, stopping
// with Interrupted before a write once SIGINT or SIGTERM has arrived.
// Returns the serial written; throws ErrorObject for what the drive or the
// core refuse.
std::uint32_t FormatCard(SDDrive& drive, const FormatOptions& options, const FormatPlan& plan,
                         FormatProgress* progress);
