#include "card_identity.h"

#include <algorithm>
#include <limits>

#include "le_bytes.h"
#include "sector.h"

namespace {

// Byte offset of SIZE_OF_PROTECTED_AREA in the SD status.
constexpr std::size_t kProtectedAreaSizeByte = 4;

// A version 2.0 card counts its size in units of 512 KiB.
constexpr std::uint64_t kVersion2UnitSectors = 1024;

// MULT of a version 1.0 card: 2 to the power C_SIZE_MULT + 2.
std::uint32_t Mult(const CsdFields& csd) {
    return std::uint32_t(1) << (csd.cSizeMult + 2);
}

std::uint32_t UserSectors(const CsdFields& csd) {
    if (csd.structure == kCsdVersion2) {
        // 22 bits of C_SIZE reach 2 TiB, one sector past what 32 bits count.
        const std::uint64_t sectors = (std::uint64_t(csd.cSize) + 1) * kVersion2UnitSectors;
        return static_cast<std::uint32_t>(
            std::min<std::uint64_t>(sectors, std::numeric_limits<std::uint32_t>::max()));
    }
    const std::uint64_t bytes = (std::uint64_t(csd.cSize) + 1) * Mult(csd) << csd.readBlLen;
    return static_cast<std::uint32_t>(bytes / kSectorBytes);
}

} // namespace

CsdFields ReadCsdFields(const std::uint8_t (&csd)[kCsdBytes]) {
    // Each field is read from the byte that holds its lowest register bit.
    CsdFields fields = {};
    fields.structure = ReadCsdStructure(csd);
    fields.readBlLen = csd[9] & 0x0F;                                            // bits 83-80
    fields.sectorSize = static_cast<std::uint8_t>((GetLE16(&csd[3]) >> 7) & 0x7F); // bits 45-39
    if (fields.structure == kCsdVersion2) {
        fields.cSize = GetLE32(&csd[5]) & 0x3FFFFF;                                  // bits 69-48
    } else {
        fields.cSize = (GetLE32(&csd[6]) >> 6) & 0xFFF;                              // bits 73-62
        fields.cSizeMult = static_cast<std::uint8_t>((GetLE16(&csd[4]) >> 7) & 7);   // bits 49-47
    }
    return fields;
}

bool HasKnownLayout(const CsdFields& csd) {
    return csd.structure == kCsdVersion1 || csd.structure == kCsdVersion2;
}

std::uint32_t ReadProtectedAreaSize(const std::uint8_t (&sdStatus)[kSdStatusBytes]) {
    const std::uint8_t* size = &sdStatus[kProtectedAreaSizeByte];
    return (std::uint32_t(size[0]) << 24) | (std::uint32_t(size[1]) << 16) |
           (std::uint32_t(size[2]) << 8) | size[3];
}

std::uint32_t ProtectedSectors(const CsdFields& csd, std::uint32_t protectedAreaSize) {
    // Version 1.0 counts the area in units of MULT blocks, version 2.0 in bytes.
    if (csd.structure == kCsdVersion2)
        return protectedAreaSize / kSectorBytes;
    return protectedAreaSize * Mult(csd);
}

CardIdentity IdentifyCard(const CsdFields& csd, std::uint32_t protectedAreaSize) {
    CardIdentity card = {};
    card.userSectors = UserSectors(csd);
    const DiskGeometry disk = DiskGeometryFor(card.userSectors, ProtectedSectors(csd, protectedAreaSize));
    card.geometry = disk.geometry;
    card.cylinders = disk.cylinders;
    card.eraseSectorSize = csd.sectorSize + 1u;
    card.readBlLen = csd.readBlLen;
    card.cSize = static_cast<std::uint16_t>(csd.cSize);
    card.cSizeMult = csd.cSizeMult;
    return card;
}
