#include "volume_identity.h"

#include <cstring>

#include "le_bytes.h"
#include "sector.h"

namespace {

bool IsPowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

bool IsFatPartitionType(std::uint8_t type) {
    switch (type) {
    case 0x01: case 0x04: case 0x06: case 0x0B: case 0x0C: case 0x0E:
        return true;
    default:
        return false;
    }
}

} // namespace

bool HasBootSignature(const std::uint8_t* sector) {
    return sector[0x1FE] == 0x55 && sector[0x1FF] == 0xAA;
}

bool IsFatBootSector(const std::uint8_t* s) {
    if (!HasBootSignature(s) || (s[0] != 0xE9 && s[0] != 0xEB))
        return false;
    const std::uint32_t bytesPerSector = GetLE16(s + 0x0B);
    return bytesPerSector >= 512 && bytesPerSector <= 4096 && IsPowerOfTwo(bytesPerSector) &&
           IsPowerOfTwo(s[0x0D]) && GetLE16(s + 0x0E) != 0 && s[0x10] != 0;
}

bool IdentifyFatVolume(const SectorReader& read, VolumeIdentity& identity) {
    std::uint8_t sector[kSectorBytes];
    if (!read(0, sector) || !HasBootSignature(sector))
        return false;
    if (!IsFatBootSector(sector)) {
        const std::uint8_t* entry = sector + 0x1BE;
        if (!IsFatPartitionType(entry[4]))
            return false;
        if (!read(GetLE32(entry + 8), sector) || !IsFatBootSector(sector))
            return false;
    }
    const bool fat32 = GetLE16(sector + 0x16) == 0 && GetLE16(sector + 0x11) == 0;
    const std::uint8_t* extended = sector + (fat32 ? 0x40 : 0x24);
    identity.serialNumber = extended[2] == 0x29 ? GetLE32(extended + 3) : 0;
    identity.fileSystemName = fat32 ? L"FAT32" : L"FAT";
    return true;
}
