#include "disk_guard.h"

#include <optional>
#include <set>
#include <vector>

#include "device_error.h"
#include "mount_tables.h"
#include "system_disks.h"

namespace {

// The disk and what the system does with it.
struct DiskUse {
    const SystemRoots& roots;
    const BlockDeviceFacts& disk;
    std::vector<MountEntry> mounts;
    std::vector<std::string> swaps;
};

using Refusal = std::optional<std::string>;

// The disk itself and each of its partitions, which every rule of use looks at.
struct Member {
    std::string name;
    std::string device;
    const std::vector<std::string>* holders;
};

std::vector<Member> MembersOf(const BlockDeviceFacts& disk) {
    std::vector<Member> members{{disk.name, disk.device, &disk.holders}};
    for (const PartitionFacts& partition : disk.partitions)
        members.push_back({partition.name, partition.device, &partition.holders});
    return members;
}

std::string DevicePath(const std::string& name) {
    return "/dev/" + name;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

Refusal ReadOnly(const DiskUse& use) {
    if (!use.disk.readOnly)
        return std::nullopt;
    return "is read-only (a card's write-protect switch, or a device the kernel set read-only)";
}

Refusal SystemDisk(const DiskUse& use) {
    for (const char* mountPoint : kSystemMountPoints)
        if (DisksBelowMountPoint(use.roots, use.mounts, mountPoint).count(use.disk.name) != 0)
            return "holds the system's file system mounted at " + std::string(mountPoint);
    return std::nullopt;
}

Refusal Mounted(const DiskUse& use) {
    for (const Member& member : MembersOf(use.disk))
        for (const MountEntry& mount : use.mounts)
            if (mount.device == member.device || mount.source == DevicePath(member.name))
                return (member.name == use.disk.name ? "is" : "has " + member.name) + " mounted at " +
                       mount.mountPoint + " (unmount it first)";
    return std::nullopt;
}

Refusal ActiveSwap(const DiskUse& use) {
    for (const Member& member : MembersOf(use.disk))
        for (const std::string& swap : use.swaps)
            if (swap == DevicePath(member.name))
                return (member.name == use.disk.name ? "is" : "has " + member.name) +
                       " in use as swap (swapoff it first)";
    return std::nullopt;
}

Refusal Held(const DiskUse& use) {
    for (const Member& member : MembersOf(use.disk))
        if (!member.holders->empty())
            return (member.name == use.disk.name ? "is" : "has " + member.name) + " held by " +
                   Joined(*member.holders) + " (device-mapper or RAID devices stacked on it)";
    return std::nullopt;
}

Refusal NotACard(const DiskUse& use) {
    if (IsSdCardOnSdHost(use.disk) || use.disk.removable)
        return std::nullopt;
    return "is " + DescribeDisk(use.disk) +
           ", neither an SD card on an SD host nor a removable disk (--force formats it anyway)";
}

struct GuardRule {
    Refusal (*check)(const DiskUse& use);
    bool forceOverrides;
};

// The first rule that refuses gives the message; those that --force cannot
// lift come first, so that the message names what would still stop the run.
constexpr GuardRule kGuardRules[] = {
    {ReadOnly, false}, {SystemDisk, false}, {Mounted, false},
    {ActiveSwap, false}, {Held, false}, {NotACard, true},
};

// The words for a disk that is no card, by its family.
struct FamilyName {
    DiskFamily family;
    const char* name;
};

constexpr FamilyName kFamilyNames[] = {
    {DiskFamily::kLoop, "a loop device"},
    {DiskFamily::kDeviceMapper, "a device-mapper device"},
    {DiskFamily::kRaid, "a software RAID device"},
    {DiskFamily::kOther, "a fixed disk"},
};

} // namespace

std::string DescribeDisk(const BlockDeviceFacts& disk) {
    if (IsSdCardOnSdHost(disk))
        return "an SD card on an SD host";
    if (disk.family == DiskFamily::kMmc)
        return "a device of type '" + disk.mmcType + "' on an SD/MMC host";
    if (disk.removable)
        return "a removable disk";
    for (const FamilyName& family : kFamilyNames)
        if (family.family == disk.family)
            return family.name;
    return "a disk";
}

BlockDeviceFacts RequireFormattableDisk(const SystemRoots& roots, const std::string& device, bool force) {
    const BlockDeviceFacts disk = ReadBlockDeviceFacts(roots, device);
    if (disk.partitionOf)
        throw DeviceError("is partition " + disk.partitionNumber + " of " + DevicePath(*disk.partitionOf) +
                          "; sdformat formats whole disks only (give " + DevicePath(*disk.partitionOf) + ")");
    const DiskUse use{roots, disk, ReadMounts(roots), ReadSwaps(roots)};
    for (const GuardRule& rule : kGuardRules)
        if (!(force && rule.forceOverrides))
            if (const Refusal refusal = rule.check(use))
                throw DeviceError(*refusal);
    return disk;
}
