#include <algorithm>
#include <cstring>
#include <string>

#include "device_fixture.h"
#include "sd_drive_2000.h"
#include "transfer_buffer.h"

namespace {

class Drive2000Test : public DeviceTest {
protected:
    // Memory a page-aligned address plus 8: aligned as a caller's heap block
    // may be, never as unbuffered transfers take it.
    static std::uint8_t* Unaligned(TransferBuffer& buffer) { return buffer.Data() + 8; }

    SDDrive& Open(const std::string& scenario) { return OpenDrive(scenario); }
    std::vector<std::string> Requests() { return Calls("DeviceIoControl"); }

    // A disk of this many sectors in drive E:; one past 2^32 - 1 sectors holds
    // only that many and reports the rest.
    static std::string DiskOfSize(std::uint64_t sectors) {
        const std::uint64_t held = std::min<std::uint64_t>(sectors, 0xFFFFFFFF);
        std::string lines = Card(static_cast<std::uint32_t>(held));
        if (sectors > held)
            lines += "disk 1 reports " + std::to_string(sectors) + "\n";
        return lines;
    }
};

TEST_F(Drive2000Test, OpensTheVolumeAndItsPhysicalDrive) {
    Load(Card(30000));
    SDDeviceManager manager;
    {
        const auto drive = CreateDrive(manager, kDriveE);
        ASSERT_NE(drive, nullptr);
        EXPECT_EQ(drive->IsNotReady(), 0);
        const std::vector<std::string> opened = {
            "CreateFileW \\\\.\\E: access=0xC0000000 share=0x3 disposition=3 flags=0x20000000",
            "CreateFileW \\\\.\\PhysicalDrive1 access=0xC0000000 share=0x3 disposition=3 flags=0x20000000",
        };
        EXPECT_EQ(Calls("CreateFileW"), opened);
        const std::vector<std::string> asked = {
            "DeviceIoControl volume:E IOCTL_STORAGE_GET_DEVICE_NUMBER",
            "DeviceIoControl disk:1 IOCTL_DISK_GET_DRIVE_GEOMETRY_EX",
        };
        EXPECT_EQ(Calls("DeviceIoControl"), asked);
        Sim().ClearLog();
    }
    // The volume is closed before the physical drive.
    const std::vector<std::string> closed = {"CloseHandle volume:E", "CloseHandle disk:1"};
    EXPECT_EQ(Calls("CloseHandle"), closed);
}

TEST_F(Drive2000Test, ConstructionFailuresCloseWhatWasOpened) {
    struct Case {
        const char* fault;
        std::int32_t location, code;
        std::vector<std::string> closed;
    };
    const Case cases[] = {
        {"fail CreateFileW volume", 644, 0xFF01, {}},
        {"fail IOCTL_STORAGE_GET_DEVICE_NUMBER", 652, 0xFF03, {"CloseHandle volume:E"}},
        {"fail CreateFileW disk", 660, 0xFF01, {"CloseHandle volume:E"}},
        {"fail IOCTL_DISK_GET_DRIVE_GEOMETRY_EX", 668, 0xFF03,
         {"CloseHandle volume:E", "CloseHandle disk:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Load(Card(30000) + c.fault);
        SDDeviceManager manager;
        EXPECT_TRUE(ThrowsError([&] { CreateDrive(manager, kDriveE); }, 0, c.location, c.code));
        EXPECT_EQ(Calls("CloseHandle"), c.closed);
    }
}

TEST_F(Drive2000Test, DiskSizeAndFat32Geometry) {
    struct Case {
        std::uint64_t diskSectors;
        std::uint32_t totalSectors;
        std::uint16_t heads, sectorsPerTrack;
    };
    // Up to 4,153,344 sectors the identified geometry stays (4 x 16 here).
    // The partition table addresses at most 2^32 - 1 sectors: a larger disk
    // is taken at that size, whatever its low 32 bits.
    const Case cases[] = {
        {4153344, 4153344, 4, 16},
        {4153345, 4153345, 128, 63},
        {8257535, 8257535, 128, 63},
        {8257536, 8257536, 255, 63},
        {0xFFFFFFFF, 0xFFFFFFFF, 255, 63},
        {0x100000000, 0xFFFFFFFF, 255, 63},
        {0x100000000 + 1000, 0xFFFFFFFF, 255, 63},
        {0x10000000000 + 4153344, 0xFFFFFFFF, 255, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diskSectors);
        // The device manager reports a smaller card; the disk's size wins.
        const SDDrive& drive = Open(DiskOfSize(c.diskSectors) + "hub drive E heads 4 spt 16 bytes-per-sector 512");
        const SDCardInfo& card = *drive.CardInfo();
        EXPECT_EQ(card.totalSectors, c.totalSectors);
        EXPECT_EQ(card.heads, c.heads);
        EXPECT_EQ(card.sectorsPerTrack, c.sectorsPerTrack);
        EXPECT_EQ(card.bytesPerSector, 512);
    }
}

TEST_F(Drive2000Test, LockTakesThePhysicalDriveThenTheVolumeOnce) {
    SDDrive& drive = Open(Card(30000));
    EXPECT_EQ(drive.Lock(), 0);
    EXPECT_EQ(drive.Lock(), 0);
    const std::vector<std::string> expected = {"DeviceIoControl disk:1 FSCTL_LOCK_VOLUME",
                                               "DeviceIoControl volume:E FSCTL_LOCK_VOLUME"};
    EXPECT_EQ(Requests(), expected);
    EXPECT_TRUE(drive.IsLocked());
}

TEST_F(Drive2000Test, LockRefused) {
    struct Case {
        const char* fault;
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {"drive E held", {"DeviceIoControl disk:1 FSCTL_LOCK_VOLUME -> fail"}},
        {"fail FSCTL_LOCK_VOLUME volume",
         {"DeviceIoControl disk:1 FSCTL_LOCK_VOLUME", "DeviceIoControl volume:E FSCTL_LOCK_VOLUME -> fail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        SDDrive& drive = Open(Card(30000) + c.fault);
        EXPECT_EQ(drive.Lock(), 1);
        EXPECT_FALSE(drive.IsLocked());
        EXPECT_EQ(Requests(), c.requests);
        // Nothing to release: Unlock sends nothing.
        Sim().ClearLog();
        drive.Unlock();
        EXPECT_TRUE(Requests().empty());
    }
}

TEST_F(Drive2000Test, UnlockOnWindows2000SkipsThePartitionTableRequest) {
    struct Case {
        const char* system;
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {"nt 5 0 2195",
         {"DeviceIoControl volume:E FSCTL_DISMOUNT_VOLUME", "DeviceIoControl volume:E FSCTL_UNLOCK_VOLUME",
          "DeviceIoControl disk:1 FSCTL_UNLOCK_VOLUME"}},
        {"nt 5 1 2600",
         {"DeviceIoControl disk:1 IOCTL_DISK_UPDATE_PROPERTIES", "DeviceIoControl volume:E FSCTL_DISMOUNT_VOLUME",
          "DeviceIoControl volume:E FSCTL_UNLOCK_VOLUME", "DeviceIoControl disk:1 FSCTL_UNLOCK_VOLUME"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        SDDrive& drive = Open(Card(30000, c.system));
        ASSERT_EQ(drive.Lock(), 0);
        Sim().ClearLog();
        drive.Unlock();
        EXPECT_EQ(Requests(), c.requests);
        EXPECT_FALSE(drive.IsLocked());
        // Outcomes are ignored: a failing dismount still unlocks.
    }
    SDDrive& drive = Open(Card(30000) + "fail FSCTL_DISMOUNT_VOLUME\nfail IOCTL_DISK_UPDATE_PROPERTIES");
    ASSERT_EQ(drive.Lock(), 0);
    Sim().ClearLog();
    drive.Unlock();
    EXPECT_EQ(Requests().size(), 4u);
    EXPECT_FALSE(drive.IsLocked());
}

// One staging buffer serves every transfer of a run and goes when the run
// ends with Unlock; a larger transfer takes a larger one.
TEST_F(Drive2000Test, TransfersGoThroughOnePageAlignedStagingBufferPerRun) {
    SDDrive& drive = Open(Card(30000));
    ASSERT_EQ(drive.Lock(), 0);
    TransferBuffer outBlock(128 * 512 + 8, 0), inBlock(128 * 512 + 8, 0);
    std::uint8_t* out = Unaligned(outBlock);
    std::uint8_t* in = Unaligned(inBlock);
    for (std::size_t i = 0; i < 128 * 512; ++i)
        out[i] = static_cast<std::uint8_t>(i * 7);
    drive.WriteSectors(out, 640, 64);
    drive.WriteSectors(out + 64 * 512, 704, 64);
    drive.ReadSectors(in, 640, 128);
    EXPECT_EQ(std::memcmp(in, out, 128 * 512), 0);
    drive.Unlock();
    const std::vector<std::string> expected = {
        "VirtualAlloc bytes=32768",
        "SetFilePointer disk:1 offset=327680",
        "WriteFile disk:1 offset=327680 bytes=32768",
        "SetFilePointer disk:1 offset=360448",
        "WriteFile disk:1 offset=360448 bytes=32768",
        "VirtualFree",
        "VirtualAlloc bytes=65536",
        "SetFilePointer disk:1 offset=327680",
        "ReadFile disk:1 offset=327680 bytes=65536",
        "VirtualFree", // at Unlock
    };
    std::vector<std::string> calls;
    for (const std::string& line : Sim().Log())
        if (line.rfind("Virtual", 0) == 0 || line.rfind("SetFilePointer", 0) == 0 ||
            line.rfind("WriteFile", 0) == 0 || line.rfind("ReadFile", 0) == 0)
            calls.push_back(line);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(Sim().OutstandingAllocations(), 0);
    std::uint8_t onDisk[512];
    Sim().ReadDisk(1, 705, 1, onDisk);
    EXPECT_EQ(std::memcmp(onDisk, out + 65 * 512, 512), 0);
}

// Page-aligned memory meets the unbuffered handle as it is: no staging, no copy.
TEST_F(Drive2000Test, PageAlignedBuffersAreMovedAsTheyAre) {
    SDDrive& drive = Open(Card(30000));
    TransferBuffer out(64 * 512, 0x5A), in(64 * 512, 0);
    out.Data()[511] = 0xA5;
    drive.WriteSectors(out.Data(), 640, 64);
    drive.ReadSectors(in.Data(), 640, 64);
    EXPECT_EQ(std::memcmp(in.Data(), out.Data(), out.Size()), 0);
    EXPECT_TRUE(Calls("VirtualAlloc").empty());
    std::uint8_t onDisk[512];
    Sim().ReadDisk(1, 640, 1, onDisk);
    EXPECT_EQ(onDisk[511], 0xA5);
}

TEST_F(Drive2000Test, TransferFailuresLeaveNoStagingBufferOnceTheRunEnds) {
    struct Case {
        const char* fault;
        bool write;
        std::int32_t location;
        const char* notSent; // a failed seek is reported before any transfer
    };
    const Case cases[] = {
        {"fail VirtualAlloc", false, 815, "ReadFile"},
        {"fail ReadFile", false, 827, nullptr},
        {"fail SetFilePointer", false, 827, "ReadFile"},
        {"fail VirtualAlloc", true, 856, "WriteFile"},
        {"fail WriteFile", true, 871, nullptr},
        {"fail SetFilePointer", true, 871, "WriteFile"},
        {"disk 1 write-protected", true, 871, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        SDDrive& drive = Open(Card(30000) + c.fault);
        ASSERT_EQ(drive.Lock(), 0);
        TransferBuffer block(64 * 512 + 8, 0);
        EXPECT_TRUE(ThrowsError(
            [&] {
                if (c.write)
                    drive.WriteSectors(Unaligned(block), 0, 64);
                else
                    drive.ReadSectors(Unaligned(block), 0, 64);
            },
            0, c.location, 0xFF00));
        drive.Unlock();
        EXPECT_EQ(Sim().OutstandingAllocations(), 0);
        if (c.notSent) {
            EXPECT_TRUE(Calls(c.notSent).empty());
        }
    }
}

TEST_F(Drive2000Test, CardPulledDuringTheFormat) {
    SDDrive& drive = Open(Card(30000) + "disk 1 pull-after-writes 1");
    std::vector<std::uint8_t> buffer(64 * 512);
    drive.WriteSectors(buffer.data(), 0, 64);
    EXPECT_TRUE(ThrowsError([&] { drive.WriteSectors(buffer.data(), 64, 64); }, 0, 871, 0xFF00));
    m_drive.reset();
    EXPECT_EQ(Sim().OutstandingAllocations(), 0);
}

} // namespace
