#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The next offset from offset on that is a multiple of four, as resource
// layouts align their parts.
inline std::uint64_t AlignedToDword(std::uint64_t offset) {
    return (offset + 3) & ~std::uint64_t(3);
}

// Bounds-checked little-endian reads of bytes held in memory; a read outside
// them throws std::runtime_error.
class ByteReader {
public:
    explicit ByteReader(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    std::uint64_t Size() const { return m_bytes.size(); }
    std::uint32_t U8(std::uint64_t offset) const { return Get(offset, 1); }
    std::uint32_t U16(std::uint64_t offset) const { return Get(offset, 2); }
    std::uint32_t U32(std::uint64_t offset) const { return Get(offset, 4); }
    std::int16_t I16(std::uint64_t offset) const { return static_cast<std::int16_t>(Get(offset, 2)); }
    std::int32_t I32(std::uint64_t offset) const { return static_cast<std::int32_t>(Get(offset, 4)); }

    std::vector<std::uint8_t> Bytes(std::uint64_t offset, std::uint64_t size) const;

    // An 8-bit text ending in a zero byte.
    std::string Text(std::uint64_t offset) const;
    // UTF-16 text of count units, as UTF-8.
    std::string Utf16(std::uint64_t offset, std::uint64_t count) const;
    // UTF-16 text ending in a zero unit, as UTF-8; end is set past the zero.
    std::string Utf16Z(std::uint64_t offset, std::uint64_t& end) const;

private:
    std::uint32_t Get(std::uint64_t offset, unsigned size) const;

    const std::vector<std::uint8_t>& m_bytes;
};
