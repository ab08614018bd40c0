#pragma once

#include <string>
#include <vector>

#include <cstdint>

#include "child_process.h"
#include "flat_json.h"

// Starts the sdformat built with these tests.
ChildProcess StartSdformat(const std::vector<std::string>& args, int errFd = -1, int outFd = -1);

// Runs it and waits for it.
ProcessResult RunSdformat(const std::vector<std::string>& args, int errFd = -1, int outFd = -1);

// The arguments with each one that is placeholder replaced by path.
std::vector<std::string> WithPath(const std::vector<std::string>& args, const std::string& placeholder,
                                  const std::string& path);

// The layout a dry run prints for a new image of this many sectors; throws
// std::runtime_error when the run fails or prints no JSON.
FlatJson DryRunLayout(std::uint32_t sectors);

// True for one non-empty line ended by a newline, as every failure prints.
bool IsOneLine(const std::string& text);
