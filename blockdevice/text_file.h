#pragma once

#include <optional>
#include <string>
#include <vector>

// The first line of a small file such as a sysfs attribute, without its line
// end and blanks around it; unset when the file cannot be read.
std::optional<std::string> ReadFirstLine(const std::string& path);

// Every line of a file such as a procfs table; unset when it cannot be read.
std::optional<std::vector<std::string>> ReadLines(const std::string& path);
