#pragma once

#include <string>
#include <vector>

#include "child_process.h"

// Runs the sdformat built with these tests.
ProcessResult RunSdformat(const std::vector<std::string>& args, int errFd = -1, int outFd = -1);

// True for one non-empty line ended by a newline, as every failure prints.
bool IsOneLine(const std::string& text);
