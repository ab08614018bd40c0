#pragma once

#include <string>

#include "error_object.h"

// One line telling what went wrong, for an error the core, an image file or a device threw.
std::string DescribeError(const ErrorObject& error);
