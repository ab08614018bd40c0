#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The path of this test program, and its folder with a closing backslash: the
// build's bin/ folder, where the shipped binaries lie beside it.
std::string OwnPath();
std::string OwnFolder();

// The whole file; empty when it cannot be read.
std::vector<std::uint8_t> ReadWhole(const std::string& path);
