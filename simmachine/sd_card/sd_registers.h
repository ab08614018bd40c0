#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "scenario.h"

// A card's registers as its SD commands carry them.

// SEND_CSD's 16 bytes: least significant first without the CRC byte, so byte
// i holds register bits 8i+15..8i+8; byte 15 is 0.
using CsdBytes = std::array<std::uint8_t, 16>;
// SD_STATUS's 64 bytes and SEND_SCR's 8, in the card's order: most significant byte first.
using SdStatusBytes = std::array<std::uint8_t, 64>;
using ScrBytes = std::array<std::uint8_t, 8>;

// The CSD of a card of that many sectors: version 1.0 up to 2 GiB, with the
// smallest units that hold it (the size rounded down to them), version 2.0 above.
CsdFields DefaultCsd(std::uint64_t sectors);

// A CSD with its fields, the others as a typical card has them; `structure`
// replaces its CSD_STRUCTURE.
CsdBytes EncodeCsd(const CsdFields& csd, std::optional<std::uint8_t> structure);
SdStatusBytes EncodeSdStatus(std::uint32_t protectedArea);
// A high-capacity card reports the newer security version.
ScrBytes EncodeScr(bool highCapacity);
