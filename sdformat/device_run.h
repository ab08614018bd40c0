#pragma once

#include <sys/types.h>

#include "format_options.h"

// One run on the whole block device the options name, whose device number
// is given: checks it against the rules for disks, reads the card's values
// from sysfs, plans, and formats it unless it is a dry run, which opens
// nothing. Throws CliError, and ErrorObject for what the device, the drive
// or the core refuse.
void RunDeviceFormat(const FormatOptions& options, dev_t device);
