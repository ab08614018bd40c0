#include "pictures.h"

#include <stdexcept>

#include "byte_reader.h"

namespace {

constexpr std::uint32_t kIconType = 1;
constexpr std::uint32_t kInfoHeaderSize = 40; // BITMAPINFOHEADER
constexpr std::uint32_t kUncompressed = 0;    // BI_RGB
const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t BigEndian32(const ByteReader& in, std::uint64_t at) {
    return (in.U8(at) << 24) | (in.U8(at + 1) << 16) | (in.U8(at + 2) << 8) | in.U8(at + 3);
}

bool IsPng(const ByteReader& in) {
    for (unsigned i = 0; i < 8; ++i)
        if (in.Size() <= i || in.U8(i) != kPngSignature[i])
            return false;
    return true;
}

} // namespace

std::vector<IconGroupEntry> ParseIconGroup(const std::vector<std::uint8_t>& bytes) {
    const ByteReader in(bytes);
    if (in.U16(0) != 0 || in.U16(2) != kIconType)
        throw std::runtime_error("not an icon group");
    std::vector<IconGroupEntry> entries(in.U16(4));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // 14 bytes each: width, height, colours, reserved, planes, bits, size, id.
        const std::uint64_t at = 6 + 14 * i;
        IconGroupEntry& entry = entries[i];
        entry.width = in.U8(at) ? in.U8(at) : 256;
        entry.height = in.U8(at + 1) ? in.U8(at + 1) : 256;
        entry.colours = in.U8(at + 2);
        entry.planes = in.U16(at + 4);
        entry.bitCount = in.U16(at + 6);
        entry.bytes = in.U32(at + 8);
        entry.id = static_cast<std::uint16_t>(in.U16(at + 12));
    }
    return entries;
}

ImageHeader ParseIconImage(const std::vector<std::uint8_t>& bytes) {
    const ByteReader in(bytes);
    ImageHeader header;
    if (IsPng(in)) {
        // IHDR comes first: width, height, bit depth, colour type.
        if (BigEndian32(in, 12) != 0x49484452)
            throw std::runtime_error("PNG without IHDR first");
        static const std::uint32_t kChannels[] = {1, 0, 3, 1, 2, 0, 4}; // by colour type
        const std::uint32_t depth = in.U8(24), type = in.U8(25);
        if (type > 6 || kChannels[type] == 0)
            throw std::runtime_error("PNG of unknown colour type");
        header.png = true;
        header.width = BigEndian32(in, 16);
        header.height = BigEndian32(in, 20);
        header.bitCount = type == 3 ? depth : depth * kChannels[type];
        return header;
    }
    if (in.U32(0) < kInfoHeaderSize)
        throw std::runtime_error("icon image is neither a bitmap nor a PNG");
    header.width = static_cast<std::uint32_t>(in.I32(4));
    header.height = static_cast<std::uint32_t>(in.I32(8)) / 2; // the colours and the mask
    header.bitCount = in.U16(14);
    return header;
}

Dib::Dib(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {
    const ByteReader in(m_bytes);
    const std::uint32_t headerSize = in.U32(0);
    if (headerSize < kInfoHeaderSize)
        throw std::runtime_error("bitmap without an info header");
    const std::int32_t width = in.I32(4), height = in.I32(8);
    m_bitCount = in.U16(14);
    if (width <= 0 || height == 0 || in.U32(16) != kUncompressed)
        throw std::runtime_error("bitmap of no size, or compressed");
    if (m_bitCount != 1 && m_bitCount != 4 && m_bitCount != 8 && m_bitCount != 24 && m_bitCount != 32)
        throw std::runtime_error("bitmap of " + std::to_string(m_bitCount) + " bits per pixel");
    m_width = static_cast<std::uint32_t>(width);
    m_bottomUp = height > 0;
    m_height = static_cast<std::uint32_t>(height > 0 ? height : -static_cast<std::int64_t>(height));
    const std::uint32_t used = in.U32(32);
    m_colours = m_bitCount <= 8 ? (used ? used : 1u << m_bitCount) : used;
    m_palette = headerSize;
    m_pixels = headerSize + 4ull * m_colours;
    m_stride = (std::uint64_t(m_width) * m_bitCount + 31) / 32 * 4;
    if (m_pixels + m_stride * m_height > in.Size())
        throw std::runtime_error("bitmap pixels run past the end of the resource");
}

std::uint32_t Dib::Pixel(std::uint32_t x, std::uint32_t y) const {
    if (x >= m_width || y >= m_height)
        throw std::runtime_error("pixel outside the bitmap");
    const ByteReader in(m_bytes);
    const std::uint64_t row = m_pixels + m_stride * (m_bottomUp ? m_height - 1 - y : y);
    if (m_bitCount >= 24) {
        const std::uint64_t at = row + x * (m_bitCount / 8);
        return (in.U8(at + 2) << 16) | (in.U8(at + 1) << 8) | in.U8(at);
    }
    const std::uint64_t bit = std::uint64_t(x) * m_bitCount;
    const std::uint32_t index = (in.U8(row + bit / 8) >> (8 - m_bitCount - bit % 8)) & ((1u << m_bitCount) - 1);
    if (index >= m_colours)
        throw std::runtime_error("pixel names a colour past the palette");
    const std::uint64_t entry = m_palette + 4ull * index;
    return (in.U8(entry + 2) << 16) | (in.U8(entry + 1) << 8) | in.U8(entry);
}
