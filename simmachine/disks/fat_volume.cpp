#include "fat_volume.h"

#include <array>

#include "le_bytes.h"

namespace {

using Sector = std::array<std::uint8_t, 512>;

// Where the machine reads a boot sector: the BIOS parameter block, the
// extension behind it (at 36, or at 64 after the FAT32 fields) and the
// partition table's first entry.
enum : std::size_t {
    kJump = 0,
    kBytesPerSector = 11,
    kSectorsPerCluster = 13,
    kReservedSectors = 14,
    kFatCount = 16,
    kRootEntries = 17,
    kTotalSectors16 = 19,
    kSectorsPerFat16 = 22,
    kTotalSectors32 = 32,
    kSectorsPerFat32 = 36,
    kExtensionFat16 = 36,
    kExtensionFat32 = 64,
    kFirstPartition = 446,
    kSignature = 510,
};

// Within the extension: the signature that says a serial number follows, and the number.
constexpr std::size_t kExtendedSignatureAt = 2;
constexpr std::size_t kSerialAt = 3;
constexpr std::uint8_t kExtendedSignature = 0x29;

// Within a partition entry.
constexpr std::size_t kPartitionType = 4;
constexpr std::size_t kPartitionStart = 8;

// The partition types the system mounts as FAT: FAT12, FAT16 below and above
// 32 MiB, FAT32 by CHS and by LBA, FAT16 by LBA.
constexpr std::uint8_t kFatPartitionTypes[] = {0x01, 0x04, 0x06, 0x0B, 0x0C, 0x0E};

bool IsPowerOfTwo(std::uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

bool HasSignature(const Sector& s) {
    return s[kSignature] == 0x55 && s[kSignature + 1] == 0xAA;
}

bool HasFat32Layout(const Sector& s) {
    return GetLE16(&s[kSectorsPerFat16]) == 0;
}

// A boot sector whose parameter block describes a volume a FAT driver would mount.
bool IsFatBootSector(const Sector& s) {
    const std::uint32_t bytesPerSector = GetLE16(&s[kBytesPerSector]);
    if (!HasSignature(s) || (s[kJump] != 0xEB && s[kJump] != 0xE9) || bytesPerSector < 512 ||
        bytesPerSector > 4096 || !IsPowerOfTwo(bytesPerSector) || !IsPowerOfTwo(s[kSectorsPerCluster]) ||
        GetLE16(&s[kReservedSectors]) == 0 || s[kFatCount] == 0)
        return false;
    if (GetLE16(&s[kTotalSectors16]) == 0 && GetLE32(&s[kTotalSectors32]) == 0)
        return false;
    // FAT32 keeps its root directory in clusters and its FAT size in 32 bits.
    if (HasFat32Layout(s))
        return GetLE16(&s[kRootEntries]) == 0 && GetLE32(&s[kSectorsPerFat32]) != 0;
    return true;
}

FatVolume VolumeOf(const Sector& s) {
    FatVolume volume;
    volume.fat32 = HasFat32Layout(s);
    const std::uint8_t* extension = &s[volume.fat32 ? kExtensionFat32 : kExtensionFat16];
    if (extension[kExtendedSignatureAt] == kExtendedSignature)
        volume.serialNumber = GetLE32(extension + kSerialAt);
    return volume;
}

bool IsFatPartition(std::uint8_t type) {
    for (const std::uint8_t fat : kFatPartitionTypes)
        if (type == fat)
            return true;
    return false;
}

} // namespace

std::optional<FatVolume> FindFatVolume(const SectorSource& read) {
    Sector sector;
    if (!read(0, sector.data()) || !HasSignature(sector))
        return std::nullopt;
    if (IsFatBootSector(sector))
        return VolumeOf(sector);
    const std::uint8_t* entry = &sector[kFirstPartition];
    if (!IsFatPartition(entry[kPartitionType]) || !read(GetLE32(entry + kPartitionStart), sector.data()) ||
        !IsFatBootSector(sector))
        return std::nullopt;
    return VolumeOf(sector);
}
