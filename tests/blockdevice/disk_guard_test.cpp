// The rules that decide which block devices sdformat may format, each a row
// run on a sysfs and procfs tree built for it.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "case_name.h"
#include "device_error.h"
#include "disk_guard.h"
#include "fake_system.h"

namespace {

const FakeMmcCard kSdCard{"SD", "", ""};
const FakeMmcCard kEmmc{"MMC", "", ""};

// Every tree holds the system's disk, vda, with / on vda1, and a USB reader
// with a card, sdb, which the rows check unless they say otherwise.
void AddSystemAndReader(FakeSystem& system) {
    system.AddDisk({"vda", "254:0"});
    system.AddPartition("vda", "vda1", "254:1", 1);
    system.Mount("254:1", "/", "/dev/vda1");
    FakeDisk reader{"sdb", "8:16"};
    reader.removable = true;
    system.AddDisk(reader);
    system.AddPartition("sdb", "sdb1", "8:17", 1);
    system.AddPartition("sdb", "sdb2", "8:18", 2);
}

struct GuardCase {
    const char* name;
    std::function<void(FakeSystem&)> setup;
    const char* device; // major:minor
    bool force;
    const char* refusal; // a part of the message; null: the disk may be formatted
};

const GuardCase kGuardCases[] = {
    // What is formatted without --force: cards.
    {"SdCardOnSdHost",
     [](FakeSystem& s) { s.AddDisk({"mmcblk0", "179:0", 2097152, 512, false, false, nullptr, &kSdCard}); },
     "179:0", false, nullptr},
    {"RemovableDisk", [](FakeSystem&) {}, "8:16", false, nullptr},
    {"RemovableDiskWithUnmountedPartitions", [](FakeSystem& s) { s.Mount("0:45", "/data", "/dev/sdc1"); },
     "8:16", false, nullptr},
    // Anything else needs --force, and the message says what the device is.
    {"FixedDisk", [](FakeSystem& s) { s.AddDisk({"sdc", "8:32"}); }, "8:32", false,
     "is a fixed disk, neither an SD card on an SD host nor a removable disk (--force formats it anyway)"},
    {"FixedDiskForced", [](FakeSystem& s) { s.AddDisk({"sdc", "8:32"}); }, "8:32", true, nullptr},
    {"EmmcOnSdHost",
     [](FakeSystem& s) { s.AddDisk({"mmcblk1", "179:8", 2097152, 512, false, false, nullptr, &kEmmc}); },
     "179:8", false, "is a device of type 'MMC' on an SD/MMC host, neither an SD card"},
    {"LoopDevice", [](FakeSystem& s) { s.AddDisk({"loop3", "7:3", 131072, 512, false, false, "loop"}); },
     "7:3", false, "is a loop device, neither"},
    {"LoopDeviceForced", [](FakeSystem& s) { s.AddDisk({"loop3", "7:3", 131072, 512, false, false, "loop"}); },
     "7:3", true, nullptr},
    {"DeviceMapperDevice",
     [](FakeSystem& s) { s.AddDisk({"dm-2", "253:2", 131072, 512, false, false, "dm"}); }, "253:2", false,
     "is a device-mapper device"},
    // Never, not even with --force.
    {"Partition", [](FakeSystem&) {}, "8:17", true,
     "is partition 1 of /dev/sdb; sdformat formats whole disks only (give /dev/sdb)"},
    {"ReadOnly",
     [](FakeSystem& s) { s.AddDisk({"sdc", "8:32", 2097152, 512, true, true}); }, "8:32", true,
     "is read-only"},
    {"RootDisk", [](FakeSystem&) {}, "254:0", true, "holds the system's file system mounted at /"},
    {"RootOnTheWholeDisk",
     [](FakeSystem& s) {
         s.AddDisk({"vdb", "254:16"});
         s.Mount("254:16", "/", "/dev/vdb");
     },
     "254:16", true, "holds the system's file system mounted at /"},
    {"BootOnTheReader", [](FakeSystem& s) { s.Mount("8:17", "/boot", "/dev/sdb1"); }, "8:16", true,
     "holds the system's file system mounted at /boot"},
    {"RootBelowDeviceMapper",
     [](FakeSystem& s) {
         s.AddDisk({"sdc", "8:32", 2097152, 512, true});
         s.AddPartition("sdc", "sdc2", "8:34", 2);
         s.AddDisk({"dm-0", "253:0", 2097152, 512, false, false, "dm"});
         s.AddSlave("dm-0", "sdc2");
         s.AddHolder("sdc2", "dm-0");
         s.Mount("253:0", "/", "/dev/mapper/root");
     },
     "8:32", true, "holds the system's file system mounted at /"},
    {"RootByNameOfAnAnonymousDevice", [](FakeSystem& s) { s.Mount("0:31", "/", "/dev/sdb2"); }, "8:16", true,
     "holds the system's file system mounted at /"},
    {"MountedPartition", [](FakeSystem& s) { s.Mount("8:17", "/media/card", "/dev/sdb1"); }, "8:16", true,
     "has sdb1 mounted at /media/card (unmount it first)"},
    {"DiskMountedItself", [](FakeSystem& s) { s.Mount("8:16", "/media/my card", "/dev/sdb"); }, "8:16", true,
     "is mounted at /media/my card"},
    {"MountedThroughAnAnonymousDevice", [](FakeSystem& s) { s.Mount("0:45", "/data", "/dev/sdb2"); }, "8:16",
     true, "has sdb2 mounted at /data"},
    {"SwapPartition", [](FakeSystem& s) { s.Swap("/dev/sdb2"); }, "8:16", true, "has sdb2 in use as swap"},
    {"SwapDisk", [](FakeSystem& s) { s.Swap("/dev/sdb"); }, "8:16", true, "is in use as swap"},
    {"HolderOnPartition", [](FakeSystem& s) { s.AddHolder("sdb1", "dm-1"); }, "8:16", true,
     "has sdb1 held by dm-1 (device-mapper or RAID devices stacked on it)"},
    {"HolderOnDisk",
     [](FakeSystem& s) {
         s.AddHolder("sdb", "md126");
         s.AddHolder("sdb", "md127");
     },
     "8:16", true, "is held by md126, md127"},
    // A tree that cannot vouch for the device refuses it.
    {"NoSysfsEntry", [](FakeSystem&) {}, "8:99", true, "has no entry"},
    {"NoMountTable",
     [](FakeSystem& s) { std::filesystem::remove(s.ProcPath("self/mountinfo")); }, "8:16", true,
     "mountinfo, which tells what is mounted and in use"},
    {"NoSwapTable", [](FakeSystem& s) { std::filesystem::remove(s.ProcPath("swaps")); }, "8:16", true,
     "cannot read"},
    {"NoSize", [](FakeSystem& s) { std::filesystem::remove(s.SysPath("class/block/sdb/size")); }, "8:16",
     true, "cannot read the size of sdb"},
};

void PrintTo(const GuardCase& c, std::ostream* out) {
    *out << c.name;
}

class DiskGuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(DiskGuardTest, FormatsOnlyCardsThatNothingUses) {
    const GuardCase& c = GetParam();
    FakeSystem system;
    AddSystemAndReader(system);
    c.setup(system);
    try {
        const BlockDeviceFacts disk = RequireFormattableDisk(system.Roots(), c.device, c.force);
        EXPECT_EQ(c.refusal, nullptr) << "formattable: " << disk.name;
        EXPECT_EQ(disk.device, c.device);
    } catch (const DeviceError& error) {
        ASSERT_NE(c.refusal, nullptr) << error.what();
        EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(DiskGuard, DiskGuardTest, ::testing::ValuesIn(kGuardCases), CaseName());

struct DescriptionCase {
    const char* name;
    FakeDisk disk;
    const char* description;
};

const DescriptionCase kDescriptions[] = {
    {"SdCard", {"mmcblk0", "179:0", 2097152, 512, false, false, nullptr, &kSdCard}, "an SD card on an SD host"},
    {"UsbReader", {"sdc", "8:32", 2097152, 512, true}, "a removable disk"},
    {"Raid", {"md0", "9:0", 2097152, 512, false, false, "md"}, "a software RAID device"},
};

void PrintTo(const DescriptionCase& c, std::ostream* out) {
    *out << c.name;
}

class DiskDescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(DiskDescriptionTest, SaysWhatTheDiskIs) {
    const DescriptionCase& c = GetParam();
    FakeSystem system;
    system.AddDisk(c.disk);
    EXPECT_EQ(DescribeDisk(RequireFormattableDisk(system.Roots(), c.disk.device, true)), c.description);
}

INSTANTIATE_TEST_SUITE_P(DiskGuard, DiskDescriptionTest, ::testing::ValuesIn(kDescriptions), CaseName());

} // namespace
