#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pe_resources.h"

// The resources of a binary, read once per path for the test program's life.
// A file that cannot be read fails the test that asked, and has none.
const std::vector<PeResource>& ResourcesOf(const std::filesystem::path& path);

// The bytes of one resource of the binary; a missing one fails the test that
// asked, and is empty.
std::vector<std::uint8_t> ResourceData(const std::filesystem::path& path, std::uint32_t type, std::uint32_t name,
                                       std::uint16_t language);

// Names and languages of the resources of a numbered type.
using ResourceEntries = std::set<std::pair<std::uint32_t, std::uint16_t>>; // name, language

// Every numbered name and language the binary holds of a numbered resource
// type; a named one shows as name 0, which no resource here has.
ResourceEntries ResourceEntriesOf(const std::filesystem::path& path, std::uint32_t type);
