#pragma once

#include "format_options.h"

// One whole run on the image file or block device the options name: looks
// at it, plans, formats it unless it is a dry run, and prints the report. A
// real run opens (or, with --sectors, creates) an image once and holds it
// locked throughout; an image the run created is removed again when any step
// fails or a stop signal ends the run. Throws CliError, and ErrorObject for
// what the image, the device, the drive or the core refuse.
void RunFormat(const FormatOptions& options);
