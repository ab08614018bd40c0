#pragma once

#include <string>

#include "error_object.h"

// One line telling what went wrong, for an error the core or an image file threw.
std::string DescribeError(const ErrorObject& error);
