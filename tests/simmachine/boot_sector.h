#pragma once

#include <cstdint>
#include <vector>

#include "le_bytes.h"

// First sectors of a card as the tests write them, field by field at their
// offsets on the card, so that the tests hold their own view of the layout.

// A FAT boot sector that a FAT driver would mount, with its serial number.
inline std::vector<std::uint8_t> BootSector(bool fat32, std::uint32_t serial) {
    std::vector<std::uint8_t> s(512);
    s[0] = 0xEB;
    s[1] = 0x58;
    s[2] = 0x90;
    PutLE16(&s[0x0B], 512);
    s[0x0D] = 8;
    PutLE16(&s[0x0E], fat32 ? 32 : 1);
    s[0x10] = 2;
    PutLE32(&s[0x20], 0x10000);
    if (fat32) {
        PutLE32(&s[0x24], 64);
    } else {
        PutLE16(&s[0x11], 512);
        PutLE16(&s[0x16], 32);
    }
    std::uint8_t* extended = &s[fat32 ? 0x40 : 0x24];
    extended[2] = 0x29;
    PutLE32(extended + 3, serial);
    s[0x1FE] = 0x55;
    s[0x1FF] = 0xAA;
    return s;
}

// A partition table whose first entry has that type and start.
inline std::vector<std::uint8_t> PartitionTable(std::uint8_t type, std::uint32_t start) {
    std::vector<std::uint8_t> s(512);
    std::uint8_t* entry = &s[0x1BE];
    entry[0] = 0x80;
    entry[4] = type;
    PutLE32(entry + 8, start);
    PutLE32(entry + 12, 0x10000);
    s[0x1FE] = 0x55;
    s[0x1FF] = 0xAA;
    return s;
}
