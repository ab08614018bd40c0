#include "resource_file.h"

#include <gtest/gtest.h>

#include <map>

#include "whole_file.h"

const std::vector<PeResource>& ResourcesOf(const std::filesystem::path& path) {
    static std::map<std::filesystem::path, std::vector<PeResource>> read;
    const auto known = read.find(path);
    if (known != read.end())
        return known->second;
    std::vector<PeResource>& resources = read[path];
    std::string error;
    if (!ReadResources(ReadWhole(path), resources, error))
        ADD_FAILURE() << path.u8string() << ": " << error;
    return resources;
}

std::vector<std::uint8_t> ResourceData(const std::filesystem::path& path, std::uint32_t type, std::uint32_t name,
                                       std::uint16_t language) {
    const PeResource* resource = FindPeResource(ResourcesOf(path), type, name, language);
    if (!resource) {
        ADD_FAILURE() << path.u8string() << ": no resource of type " << type << ", name " << name << ", language "
                      << language;
        return {};
    }
    return resource->data;
}

ResourceEntries ResourceEntriesOf(const std::filesystem::path& path, std::uint32_t type) {
    ResourceEntries entries;
    for (const PeResource& resource : ResourcesOf(path)) {
        if (resource.type.text.empty() && resource.type.number == type)
            entries.emplace(resource.name.text.empty() ? resource.name.number : 0, resource.language);
    }
    return entries;
}
