#pragma once

#include <string>
#include <vector>

#include "format_options.h"

// Reads the arguments after the program name; throws a usage CliError for an
// unknown option, a missing or malformed value, or anything but one image
// file or device.
FormatOptions ParseCommandLine(const std::vector<std::string>& args);

// The text --help prints.
const char* UsageText();
