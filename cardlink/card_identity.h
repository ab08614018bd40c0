#pragma once

#include <cstddef>
#include <cstdint>

#include "card_geometry_classes.h"
#include "sd_commands.h"

// The registers as SEND_CSD and SD_STATUS return them.
constexpr std::size_t kCsdBytes = kSendCsd.dataBytes;
constexpr std::size_t kSdStatusBytes = kSdStatus.dataBytes;

// The fields of the CSD register that size a card.
struct CsdFields {
    std::uint8_t structure;  // kCsdVersion1 or kCsdVersion2; 2 and 3 are no known layout
    std::uint8_t readBlLen;  // log2 of the read block length
    std::uint32_t cSize;     // 12 bits in version 1.0, 22 in version 2.0
    std::uint8_t cSizeMult;  // version 1.0 only; 0 for 2.0
    std::uint8_t sectorSize; // the erase sector in write blocks, less one
};

CsdFields ReadCsdFields(const std::uint8_t (&csd)[kCsdBytes]);

// Whether the capacity fields of the register can be read: version 1.0 or 2.0.
bool HasKnownLayout(const CsdFields& csd);

// SIZE_OF_PROTECTED_AREA of the SD status, which comes in the card's own
// order, most significant byte first.
std::uint32_t ReadProtectedAreaSize(const std::uint8_t (&sdStatus)[kSdStatusBytes]);

// The protected area in 512-byte sectors.
std::uint32_t ProtectedSectors(const CsdFields& csd, std::uint32_t protectedAreaSize);

// What DDIdentify reports of a card with a known layout.
struct CardIdentity {
    std::uint32_t userSectors;     // 512-byte sectors, at most 2^32 - 1
    std::uint32_t eraseSectorSize; // SECTOR_SIZE + 1
    std::uint16_t cylinders;       // of the user area, at most 65,535
    CardGeometry geometry;         // by the class of user and protected area together
    std::uint8_t readBlLen;
    std::uint16_t cSize;           // the field's low 16 bits
    std::uint8_t cSizeMult;
};

CardIdentity IdentifyCard(const CsdFields& csd, std::uint32_t protectedAreaSize);
