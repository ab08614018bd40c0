#pragma once

#include <cstdint>
#include <string>
#include <vector>

// String ids are stored sixteen to a block: block N holds ids (N - 1) * 16 to
// N * 16 - 1, and an id that has no string has an empty entry.
inline std::uint32_t StringBlockOf(std::uint32_t id) {
    return id / 16 + 1;
}

// The sixteen strings of an RT_STRING block, in UTF-8; throws
// std::runtime_error when an entry runs outside the bytes.
std::vector<std::string> ParseStringBlock(const std::vector<std::uint8_t>& bytes);
