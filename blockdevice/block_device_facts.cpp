#include "block_device_facts.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "device_error.h"
#include "text_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSdCardType = "SD";

// The subfolders that mark a disk's driver, tried in order after the mmc bus.
struct FamilyMarker {
    const char* folder;
    DiskFamily family;
};

constexpr FamilyMarker kFamilyMarkers[] = {
    {"loop", DiskFamily::kLoop},
    {"dm", DiskFamily::kDeviceMapper},
    {"md", DiskFamily::kRaid},
};

std::string Attribute(const fs::path& path) {
    return ReadFirstLine(path.string()).value_or("");
}

bool IsSet(const fs::path& path) {
    return Attribute(path) == "1";
}

std::uint64_t NumberAttribute(const fs::path& path, const std::string& name, const char* what) {
    const std::string text = Attribute(path);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw DeviceError("cannot read the " + std::string(what) + " of " + name + " from " + path.string());
    return value;
}

std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool IsPartition(const fs::path& entry) {
    return fs::exists(entry / "partition");
}

DiskFamily FamilyOf(const fs::path& disk) {
    std::error_code error;
    const fs::path subsystem = fs::canonical(disk / "device" / "subsystem", error);
    if (!error && subsystem.filename() == "mmc")
        return DiskFamily::kMmc;
    for (const FamilyMarker& marker : kFamilyMarkers)
        if (fs::is_directory(disk / marker.folder))
            return marker.family;
    return DiskFamily::kOther;
}

std::vector<PartitionFacts> PartitionsOf(const fs::path& disk) {
    std::vector<PartitionFacts> partitions;
    for (const std::string& name : FolderNames(disk))
        if (IsPartition(disk / name))
            partitions.push_back({name, Attribute(disk / name / "dev"), FolderNames(disk / name / "holders")});
    return partitions;
}

} // namespace

bool IsSdCardOnSdHost(const BlockDeviceFacts& disk) {
    return disk.family == DiskFamily::kMmc && disk.mmcType == kSdCardType;
}

BlockDeviceFacts ReadBlockDeviceFacts(const SystemRoots& roots, const std::string& device) {
    const fs::path link = fs::path(roots.sys) / "dev" / "block" / device;
    std::error_code error;
    const fs::path entry = fs::canonical(link, error);
    if (error)
        throw DeviceError("block device " + device + " has no entry " + link.string() + " in sysfs");

    BlockDeviceFacts facts;
    facts.name = entry.filename().string();
    facts.device = device;
    facts.sysfsPath = entry.string();
    if (IsPartition(entry)) {
        facts.partitionOf = entry.parent_path().filename().string();
        facts.partitionNumber = Attribute(entry / "partition");
        return facts;
    }
    facts.sectors = NumberAttribute(entry / "size", facts.name, "size");
    facts.logicalSectorBytes = static_cast<std::uint32_t>(
        NumberAttribute(entry / "queue" / "logical_block_size", facts.name, "sector size"));
    facts.removable = IsSet(entry / "removable");
    facts.readOnly = IsSet(entry / "ro");
    facts.family = FamilyOf(entry);
    if (facts.family == DiskFamily::kMmc) {
        facts.mmcType = Attribute(entry / "device" / "type");
        facts.csd = Attribute(entry / "device" / "csd");
        facts.ssr = Attribute(entry / "device" / "ssr");
    }
    facts.holders = FolderNames(entry / "holders");
    facts.partitions = PartitionsOf(entry);
    return facts;
}
