#pragma once

#include <string>

// Writes all of text to standard output; a failure, such as a full disk or a
// closed pipe, throws a CliError with the system's reason.
void WriteStandardOutput(const std::string& text);
