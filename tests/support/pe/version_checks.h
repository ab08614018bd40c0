#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "version_info.h"

// The fixed part every version block of ours has: the product version as
// file and product version, 32-bit Windows, no flags, and the file type.
void ExpectFixedVersionPart(const VersionInfo& version, std::uint32_t fileType);

// The strings of a version block that holds one string table, keyed by the
// language with code page 1200 (UTF-16) and named so in its translation
// entry; a test failure, and no strings, otherwise.
std::map<std::string, std::string> StringsKeyedBy(const VersionInfo& version, std::uint16_t keyLanguage);
