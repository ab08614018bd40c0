#include "volume_identity.h"

#include "sector.h"
#include "system_area_fields.h"

namespace {

bool IsPowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

bool IsFatPartitionType(std::uint32_t type) {
    switch (type) {
    case Mbr::kPartitionFat12: case Mbr::kPartitionFat16: case Mbr::kPartitionHuge:
    case Mbr::kPartitionFat32: case Mbr::kPartitionFat32Xint13: case Mbr::kPartitionXint13:
        return true;
    default:
        return false;
    }
}

} // namespace

bool HasBootSignature(const std::uint8_t* sector) {
    return GetField(sector, kBootSignature) == kBootSignatureValue;
}

bool IsFatBootSector(const std::uint8_t* s) {
    const std::uint8_t jump = s[BootSector::kJumpBoot.offset];
    if (!HasBootSignature(s) || (jump != BootSector::kNearJump && jump != BootSector::kShortJump))
        return false;
    const std::uint32_t bytesPerSector = GetField(s, BootSector::kBytesPerSector);
    return bytesPerSector >= 512 && bytesPerSector <= 4096 && IsPowerOfTwo(bytesPerSector) &&
           IsPowerOfTwo(GetField(s, BootSector::kSectorsPerCluster)) &&
           GetField(s, BootSector::kReservedSectors) != 0 && GetField(s, BootSector::kNumberOfFats) != 0;
}

bool IdentifyFatVolume(const SectorReader& read, VolumeIdentity& identity) {
    std::uint8_t sector[kSectorBytes];
    if (!read(0, sector) || !HasBootSignature(sector))
        return false;
    if (!IsFatBootSector(sector)) {
        const std::uint8_t* entry = sector + Mbr::PartitionEntry(0);
        if (!IsFatPartitionType(GetField(entry, Mbr::kSystemId)))
            return false;
        if (!read(GetField(entry, Mbr::kRelativeSectors), sector) || !IsFatBootSector(sector))
            return false;
    }
    const bool fat32 =
        GetField(sector, BootSector::kSectorsPerFat16) == 0 && GetField(sector, BootSector::kRootEntries) == 0;
    const ExtendedBpbFields& extended = fat32 ? kFat32ExtendedBpb : kFat16ExtendedBpb;
    identity.serialNumber = GetField(sector, extended.bootSignature) == kExtendedBootSignature
                                ? GetField(sector, extended.volumeId)
                                : 0;
    identity.fileSystemName = fat32 ? L"FAT32" : L"FAT";
    return true;
}
