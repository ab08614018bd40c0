#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// An RT_VERSION resource: the fixed part, the string tables by their key
// ("040904B0") and the translations of VarFileInfo.
struct VersionInfo {
    std::uint32_t fileVersionMS = 0, fileVersionLS = 0;
    std::uint32_t productVersionMS = 0, productVersionLS = 0;
    std::uint32_t fileFlagsMask = 0, fileFlags = 0, fileOS = 0, fileType = 0, fileSubtype = 0;
    std::map<std::string, std::map<std::string, std::string>> strings;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> translations; // language, code page
};

// Parses the block tree of a version resource; throws std::runtime_error
// when a block runs outside the bytes or the fixed part lacks its signature.
VersionInfo ParseVersionInfo(const std::vector<std::uint8_t>& bytes);
