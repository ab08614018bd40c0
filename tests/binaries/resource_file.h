#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe_resources.h"

// The resources of a binary, read once per path for the test program's life.
// A file that cannot be read fails the test that asked, and has none.
const std::vector<PeResource>& ResourcesOf(const std::string& path);

// The bytes of one resource of the binary; a missing one fails the test that
// asked, and is empty.
std::vector<std::uint8_t> ResourceData(const std::string& path, std::uint32_t type, std::uint32_t name,
                                       std::uint16_t language);
