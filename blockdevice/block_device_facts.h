#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "system_roots.h"

// What drives a disk, as far as its sysfs entry tells.
enum class DiskFamily {
    kMmc,          // a card on an SD/MMC host (mmcblk)
    kLoop,         // a loop device
    kDeviceMapper, // dm-N
    kRaid,         // mdN
    kOther,        // SCSI, USB, NVMe, virtio and the rest
};

struct PartitionFacts {
    std::string name;   // sdb1
    std::string device; // major:minor
    std::vector<std::string> holders;
};

// A block device as its sysfs entry describes it. A partition carries only
// its name, device number and disk; it is never formatted.
struct BlockDeviceFacts {
    std::string name;   // the kernel's name: sdb, mmcblk0, loop3
    std::string device; // major:minor
    std::string sysfsPath;
    std::optional<std::string> partitionOf; // the disk a partition belongs to
    std::string partitionNumber;
    std::uint64_t sectors = 0; // 512-byte units, as sysfs counts every device
    std::uint32_t logicalSectorBytes = 0;
    bool removable = false;
    bool readOnly = false;
    DiskFamily family = DiskFamily::kOther;
    // A card on an SD/MMC host: its type ("SD", "MMC", "SDIO") and its CSD
    // and SD status registers as hexadecimal text, empty where sysfs has none.
    std::string mmcType;
    std::string csd;
    std::string ssr;
    std::vector<std::string> holders; // devices stacked on the disk itself
    std::vector<PartitionFacts> partitions;
};

// An SD memory card on an SD host, as opposed to an SDIO card or eMMC storage.
bool IsSdCardOnSdHost(const BlockDeviceFacts& disk);

// Reads the entry of the block device with this number ("major:minor")
// under <sys>/dev/block. Throws DeviceError when there is none or when its
// size cannot be read.
BlockDeviceFacts ReadBlockDeviceFacts(const SystemRoots& roots, const std::string& device);
