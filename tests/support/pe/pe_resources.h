#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A resource type or name: a number, or a text when named.
struct ResourceId {
    std::uint32_t number = 0;
    std::string text; // UTF-8; empty for a number
};

// One resource of a Windows binary: its type, name, language and bytes.
struct PeResource {
    ResourceId type;
    ResourceId name;
    std::uint16_t language = 0;
    std::vector<std::uint8_t> data;
};

// Reads the resource tree of a 32-bit PE file held in memory, flattened.
// False, with the reason, when the bytes are no such file or the tree runs
// outside it.
bool ReadResources(const std::vector<std::uint8_t>& file, std::vector<PeResource>& resources,
                   std::string& error);

// The resource of numbered type and name in that language; null if there is none.
const PeResource* FindPeResource(const std::vector<PeResource>& resources, std::uint32_t type,
                                 std::uint32_t name, std::uint16_t language);
