#pragma once

#include "format_options.h"

// One whole run: looks at the image, plans, formats it unless it is a dry
// run, and prints the report. A real run opens (or, with --sectors, creates)
// the image once and holds it locked throughout; an image the run created
// is removed again when any step fails. Throws CliError, and ErrorObject for
// what the image, the drive or the core refuse.
void RunFormat(const FormatOptions& options);
