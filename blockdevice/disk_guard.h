#pragma once

#include <string>

#include "block_device_facts.h"
#include "system_roots.h"

// Says what a disk is, for messages: "an SD card on an SD host", "a loop device".
std::string DescribeDisk(const BlockDeviceFacts& disk);

// Reads the block device with this number ("major:minor") from sysfs and
// refuses, by throwing DeviceError with what the device is and why, all
// that sdformat must not format:
// - a partition: only whole disks are formatted;
// - even with force: a read-only disk; the disk holding / or /boot; a disk
//   that is mounted or has a mounted partition; one with an active swap; one
//   that another device (device-mapper, RAID) is stacked on;
// - without force: anything but an SD card on an SD host or a removable disk.
// Returns the facts of a disk that may be formatted.
BlockDeviceFacts RequireFormattableDisk(const SystemRoots& roots, const std::string& device, bool force);
