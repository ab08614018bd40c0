#pragma once

#include <set>
#include <string>
#include <vector>

#include "mount_tables.h"
#include "system_roots.h"

// The mount points whose disks the system needs to run and start.
inline constexpr const char* kSystemMountPoints[] = {"/", "/boot"};

// The names of the whole disks below the file systems mounted at the given
// point: through a partition to its disk, and through the slaves of a
// device-mapper or RAID device to the disks beneath it.
std::set<std::string> DisksBelowMountPoint(const SystemRoots& roots, const std::vector<MountEntry>& mounts,
                                           const std::string& mountPoint);
