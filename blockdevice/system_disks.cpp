#include "system_disks.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDevFolder = "/dev/";
// Stacks of devices are shallow; a deeper walk would be a loop in the tree.
constexpr int kMaxStackDepth = 16;

// The sysfs entry of a mounted file system: by its device number, or by its
// source for a file system whose device number is an anonymous one (major 0).
fs::path EntryOf(const SystemRoots& roots, const MountEntry& mount) {
    if (mount.device.rfind("0:", 0) != 0)
        return fs::path(roots.sys) / "dev" / "block" / mount.device;
    if (mount.source.rfind(kDevFolder, 0) == 0)
        return fs::path(roots.sys) / "class" / "block" / fs::path(mount.source).filename();
    return {};
}

void CollectDisks(const SystemRoots& roots, const fs::path& link, int depth, std::set<std::string>& disks) {
    std::error_code error;
    const fs::path entry = fs::canonical(link, error);
    if (error || depth > kMaxStackDepth)
        return;
    if (fs::exists(entry / "partition")) {
        disks.insert(entry.parent_path().filename().string());
        return;
    }
    bool stacked = false;
    for (fs::directory_iterator it(entry / "slaves", error), end; !error && it != end; it.increment(error)) {
        stacked = true;
        CollectDisks(roots, fs::path(roots.sys) / "class" / "block" / it->path().filename(), depth + 1, disks);
    }
    if (!stacked)
        disks.insert(entry.filename().string());
}

} // namespace

std::set<std::string> DisksBelowMountPoint(const SystemRoots& roots, const std::vector<MountEntry>& mounts,
                                           const std::string& mountPoint) {
    std::set<std::string> disks;
    for (const MountEntry& mount : mounts)
        if (mount.mountPoint == mountPoint) {
            const fs::path entry = EntryOf(roots, mount);
            if (!entry.empty())
                CollectDisks(roots, entry, 0, disks);
        }
    return disks;
}
