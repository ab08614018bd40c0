// The FAT volume the machine's system finds on a disk: where it looks, which
// boot sectors it takes, and what it reads from them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "boot_sector.h"
#include "fat_volume.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kDiskSectors = 16384;
constexpr std::uint32_t kSerial = 0x1234ABCD;

Bytes With(Bytes sector, std::size_t offset, std::uint32_t value16) {
    PutLE16(&sector[offset], value16);
    return sector;
}

Bytes WithByte(Bytes sector, std::size_t offset, std::uint8_t value) {
    sector[offset] = value;
    return sector;
}

TEST(FatVolume, FoundWhereTheSystemLooksAndReadAsItsLayoutSays) {
    const Bytes fat16 = BootSector(false, kSerial);
    const Bytes fat32 = BootSector(true, kSerial);
    struct Case {
        const char* name;
        std::map<std::uint32_t, Bytes> sectors; // the rest are zero
        bool found;
        bool fat32;
        std::uint32_t serial;
    };
    const Case cases[] = {
        {"FAT16 filling the disk", {{0, fat16}}, true, false, kSerial},
        {"FAT32 filling the disk", {{0, fat32}}, true, true, kSerial},
        {"FAT16 in the first partition", {{0, PartitionTable(0x06, 8192)}, {8192, fat16}}, true, false, kSerial},
        {"FAT32 in the first partition", {{0, PartitionTable(0x0C, 8192)}, {8192, fat32}}, true, true, kSerial},
        {"no extended boot signature: no serial", {{0, WithByte(fat32, 0x42, 0x28)}}, true, true, 0},
        {"a blank disk", {}, false, false, 0},
        {"no boot signature", {{0, WithByte(fat16, 0x1FF, 0)}}, false, false, 0},
        {"a partition table without its signature",
         {{0, WithByte(PartitionTable(0x0C, 8192), 0x1FE, 0)}, {8192, fat32}}, false, false, 0},
        {"a partition of a type not mounted as FAT", {{0, PartitionTable(0x83, 8192)}, {8192, fat16}}, false, false,
         0},
        {"a partition past the disk's end", {{0, PartitionTable(0x0C, kDiskSectors)}}, false, false, 0},
        {"a partition holding no boot sector", {{0, PartitionTable(0x0C, 8192)}}, false, false, 0},
        {"no jump instruction", {{0, WithByte(fat16, 0, 0)}}, false, false, 0},
        {"384 bytes per sector", {{0, With(fat16, 0x0B, 384)}}, false, false, 0},
        {"8192 bytes per sector", {{0, With(fat16, 0x0B, 8192)}}, false, false, 0},
        {"3 sectors per cluster", {{0, WithByte(fat16, 0x0D, 3)}}, false, false, 0},
        {"no reserved sectors", {{0, With(fat16, 0x0E, 0)}}, false, false, 0},
        {"no FAT", {{0, WithByte(fat16, 0x10, 0)}}, false, false, 0},
        {"no size", {{0, With(With(fat16, 0x20, 0), 0x22, 0)}}, false, false, 0},
        {"FAT32 with root directory entries", {{0, With(fat32, 0x11, 512)}}, false, false, 0},
        {"FAT32 with no FAT size", {{0, With(With(fat32, 0x24, 0), 0x26, 0)}}, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = [&](std::uint32_t sector, std::uint8_t* buffer) {
            if (sector >= kDiskSectors)
                return false;
            const auto found = c.sectors.find(sector);
            if (found == c.sectors.end())
                std::memset(buffer, 0, 512);
            else
                std::memcpy(buffer, found->second.data(), 512);
            return true;
        };
        const std::optional<FatVolume> volume = FindFatVolume(read);
        EXPECT_EQ(volume.has_value(), c.found);
        if (volume) {
            EXPECT_EQ(volume->fat32, c.fat32);
            EXPECT_EQ(volume->serialNumber, c.serial);
        }
    }
}

} // namespace
