#pragma once

// The SD commands sent through the SD bus interface: their descriptors and the
// data that travels with each.

#include <cstddef>
#include <cstdint>

#include "sd_device_command.h"
#include "sector.h"

struct SDCommandKind {
    SdCmdDescriptor descriptor;
    std::uint32_t dataBytes; // kBlockCounted: the caller's block count decides
};

// The data of a multiple-block command: as many 512-byte blocks as the caller
// asks for.
constexpr std::uint32_t kBlockCounted = 0;

// The card's registers: CSD, SD status and SCR.
constexpr SDCommandKind kSendCsd = {{9, {}, kSDStandardCommand, kSDReadFromCard, kSDCommandOnly, kSDResponseR2}, 16};
constexpr SDCommandKind kSdStatus = {{13, {}, kSDApplicationCommand, kSDReadFromCard, kSDSingleBlock, kSDResponseR1}, 64};
constexpr SDCommandKind kSendScr = {{51, {}, kSDApplicationCommand, kSDReadFromCard, kSDSingleBlock, kSDResponseR1}, 8};

// The security commands; the card's data passes through them unchanged.
constexpr SDCommandKind kSecureRead = {{18, {}, kSDApplicationCommand, kSDReadFromCard, kSDMultipleBlocksNoStop, kSDResponseR1}, kBlockCounted};
constexpr SDCommandKind kSecureWrite = {{25, {}, kSDApplicationCommand, kSDWriteToCard, kSDMultipleBlocksNoStop, kSDResponseR1}, kBlockCounted};
constexpr SDCommandKind kReadMkb = {{43, {}, kSDApplicationCommand, kSDReadFromCard, kSDMultipleBlocksNoStop, kSDResponseR1}, kBlockCounted};
constexpr SDCommandKind kGetMid = {{44, {}, kSDApplicationCommand, kSDReadFromCard, kSDSingleBlock, kSDResponseR1}, 8};
constexpr SDCommandKind kSetChallenge = {{45, {}, kSDApplicationCommand, kSDWriteToCard, kSDSingleBlock, kSDResponseR1}, 8};
constexpr SDCommandKind kGetChallenge = {{46, {}, kSDApplicationCommand, kSDReadFromCard, kSDSingleBlock, kSDResponseR1}, 8};
constexpr SDCommandKind kSetResponse = {{47, {}, kSDApplicationCommand, kSDWriteToCard, kSDSingleBlock, kSDResponseR1}, 8};
constexpr SDCommandKind kGetResponse = {{48, {}, kSDApplicationCommand, kSDReadFromCard, kSDSingleBlock, kSDResponseR1}, 8};

// The bytes of count 512-byte blocks, where a count of 0 stands for 256.
constexpr std::uint32_t CountedBlockBytes(std::uint16_t count) {
    return (count == 0 ? 256u : count) * kSectorBytes;
}

// The data bytes of one command; count matters only to block-counted ones.
constexpr std::uint32_t CommandDataBytes(const SDCommandKind& kind, std::uint16_t count) {
    return kind.dataBytes != kBlockCounted ? kind.dataBytes : CountedBlockBytes(count);
}

// READ_MKB's argument: the low byte of the block count on top, then the
// argument byte and the argument word.
constexpr std::uint32_t ReadMkbArgument(std::uint16_t count, std::uint8_t argumentByte,
                                        std::uint16_t argumentWord) {
    return (std::uint32_t(count & 0xFF) << 24) | (std::uint32_t(argumentByte) << 16) | argumentWord;
}

// SEND_CSD returns the CSD register without its CRC, least significant byte
// first: byte i holds register bits 8i + 15 down to 8i + 8. The CSD structure
// (bits 127-126) is thus the top of byte 14.
constexpr std::size_t kCsdStructureByte = 14;
constexpr std::uint8_t kCsdVersion1 = 0; // standard capacity
constexpr std::uint8_t kCsdVersion2 = 1; // high capacity

constexpr std::uint8_t ReadCsdStructure(const std::uint8_t* csd) {
    return static_cast<std::uint8_t>(csd[kCsdStructureByte] >> 6);
}
