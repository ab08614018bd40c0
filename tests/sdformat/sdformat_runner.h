#pragma once

#include <string>
#include <vector>

#include "child_process.h"

// Starts the sdformat built with these tests.
ChildProcess StartSdformat(const std::vector<std::string>& args, int errFd = -1, int outFd = -1);

// Runs it and waits for it.
ProcessResult RunSdformat(const std::vector<std::string>& args, int errFd = -1, int outFd = -1);

// True for one non-empty line ended by a newline, as every failure prints.
bool IsOneLine(const std::string& text);
