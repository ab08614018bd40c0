#pragma once

#include <cstdint>
#include <string>

#include "system_roots.h"
#include "temp_folder.h"

// A card on an SD/MMC host as sysfs shows it: its type and its registers in
// hexadecimal text (empty: the attribute is missing).
struct FakeMmcCard {
    std::string type = "SD";
    std::string csd;
    std::string ssr;
};

// One whole disk of a fake tree.
struct FakeDisk {
    std::string name;
    std::string device; // major:minor
    std::uint64_t sectors = 2097152;
    std::uint32_t logicalSectorBytes = 512;
    bool removable = false;
    bool readOnly = false;
    const char* familyFolder = nullptr; // "loop", "dm" or "md"
    const FakeMmcCard* mmc = nullptr;
};

// The parts of sysfs and procfs that the disk checks read, built in a
// temporary folder: block devices with their numbers, partitions, holders
// and slaves; the process's mounts and the active swaps.
class FakeSystem {
public:
    FakeSystem();

    SystemRoots Roots() const;
    std::string SysPath(const std::string& relative) const { return m_sys + "/" + relative; }
    std::string ProcPath(const std::string& relative) const { return m_proc + "/" + relative; }

    void AddDisk(const FakeDisk& disk);
    void AddPartition(const std::string& disk, const std::string& name, const std::string& device,
                      int number);
    // An entry of the holders or slaves folder of a disk or partition.
    void AddHolder(const std::string& entry, const std::string& holder);
    void AddSlave(const std::string& entry, const std::string& slave);
    // A line of the process's mountinfo, the mount point written as the kernel escapes it.
    void Mount(const std::string& device, const std::string& mountPoint, const std::string& source);
    void Swap(const std::string& path);

private:
    std::string EntryOf(const std::string& name) const;
    void Link(const std::string& entry, const std::string& name, const std::string& device);

    TempFolder m_dir;
    std::string m_sys;
    std::string m_proc;
    int m_nextMountId = 30;
};
