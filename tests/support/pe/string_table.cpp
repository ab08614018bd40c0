#include "string_table.h"

#include "byte_reader.h"

std::vector<std::string> ParseStringBlock(const std::vector<std::uint8_t>& bytes) {
    const ByteReader in(bytes);
    std::vector<std::string> strings;
    std::uint64_t at = 0;
    // Each entry is a count of UTF-16 units and that many units, no zero.
    for (int i = 0; i < 16; ++i) {
        const std::uint64_t count = in.U16(at);
        strings.push_back(in.Utf16(at + 2, count));
        at += 2 + 2 * count;
    }
    return strings;
}
