#pragma once

#include <cstdint>

#include "card_identity.h"

// Builds the SEND_CSD data of a card field by field, from the register's bit
// numbers: register bit r lies in data byte r / 8 - 1 (the CRC byte, bits 7-0,
// is not sent).
class CsdImage {
public:
    CsdImage& Set(unsigned highBit, unsigned lowBit, std::uint32_t value) {
        for (unsigned bit = lowBit; bit <= highBit; ++bit) {
            std::uint8_t& byte = bytes[bit / 8 - 1];
            const std::uint8_t mask = static_cast<std::uint8_t>(1u << (bit % 8));
            byte = static_cast<std::uint8_t>((value >> (bit - lowBit)) & 1 ? byte | mask : byte & ~mask);
        }
        return *this;
    }

    // A version 1.0 card: C_SIZE 73-62, C_SIZE_MULT 49-47, READ_BL_LEN 83-80.
    static CsdImage Version1(std::uint32_t cSize, std::uint32_t cSizeMult, std::uint32_t readBlLen,
                             std::uint32_t sectorSize) {
        CsdImage csd;
        csd.Set(127, 126, 0).Set(83, 80, readBlLen).Set(73, 62, cSize).Set(49, 47, cSizeMult).Set(45, 39, sectorSize);
        return csd;
    }
    // A version 2.0 card: C_SIZE 69-48, READ_BL_LEN fixed at 9.
    static CsdImage Version2(std::uint32_t cSize, std::uint32_t sectorSize) {
        CsdImage csd;
        csd.Set(127, 126, 1).Set(83, 80, 9).Set(69, 48, cSize).Set(45, 39, sectorSize);
        return csd;
    }

    std::uint8_t bytes[kCsdBytes] = {};
};

// SD status data whose SIZE_OF_PROTECTED_AREA (status bits 479-448) is size.
inline void PutProtectedAreaSize(std::uint8_t (&status)[kSdStatusBytes], std::uint32_t size) {
    status[4] = static_cast<std::uint8_t>(size >> 24);
    status[5] = static_cast<std::uint8_t>(size >> 16);
    status[6] = static_cast<std::uint8_t>(size >> 8);
    status[7] = static_cast<std::uint8_t>(size);
}
