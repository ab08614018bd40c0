#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Whole files, read and written at once through the C++ library, so that a
// simulated machine installed into the test program never sees the calls.

// The file's bytes; empty when it cannot be read.
std::vector<std::uint8_t> ReadWhole(const std::filesystem::path& path);
// Makes the file anew with these bytes; false when it cannot be written.
bool WriteWhole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
