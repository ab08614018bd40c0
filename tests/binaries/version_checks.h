#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "version_info.h"

// The strings of a version block that holds one string table, keyed by the
// language with code page 1200 (UTF-16) and named so in its translation
// entry; a test failure, and no strings, otherwise.
std::map<std::string, std::string> StringsKeyedBy(const VersionInfo& version, std::uint16_t keyLanguage);
