#pragma once

#include <string>
#include <vector>

#include "system_roots.h"

// One line of the process's mountinfo: the device number of the mounted
// file system ("major:minor"; major 0 for one without a block device of its
// own, such as btrfs), where it is mounted and what was mounted there.
struct MountEntry {
    std::string device;
    std::string mountPoint;
    std::string source;
};

// The mounts this process sees (<proc>/self/mountinfo) and the active swap
// areas (<proc>/swaps, their file or device names). Throws DeviceError when
// a table cannot be read: without it no device can be vouched for.
std::vector<MountEntry> ReadMounts(const SystemRoots& roots);
std::vector<std::string> ReadSwaps(const SystemRoots& roots);
