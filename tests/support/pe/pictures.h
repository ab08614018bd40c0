#pragma once

#include <cstdint>
#include <vector>

// One image of an RT_GROUP_ICON resource, as the group lists it.
struct IconGroupEntry {
    std::uint32_t width = 0, height = 0; // 256 where the group writes 0
    std::uint32_t colours = 0, planes = 0, bitCount = 0, bytes = 0;
    std::uint16_t id = 0; // the RT_ICON resource that holds the image
};

// Parses an RT_GROUP_ICON resource; throws std::runtime_error when it is none.
std::vector<IconGroupEntry> ParseIconGroup(const std::vector<std::uint8_t>& bytes);

// Size and colour depth of a picture as its own header gives them.
struct ImageHeader {
    std::uint32_t width = 0, height = 0, bitCount = 0;
    bool png = false;
};

// An RT_ICON image: a device-independent bitmap whose height counts the mask
// too (the header reports the image's own height), or a PNG file. Throws
// std::runtime_error when it is neither.
ImageHeader ParseIconImage(const std::vector<std::uint8_t>& bytes);

// An RT_BITMAP resource: a device-independent bitmap without its file header.
// Construction throws std::runtime_error unless it is an uncompressed one of
// 1, 4, 8, 24 or 32 bits whose pixels all lie inside the bytes.
class Dib {
public:
    explicit Dib(const std::vector<std::uint8_t>& bytes);

    std::uint32_t Width() const { return m_width; }
    std::uint32_t Height() const { return m_height; }
    std::uint32_t BitCount() const { return m_bitCount; }

    // The colour of pixel x, y (y = 0 the top row) as 0xRRGGBB.
    std::uint32_t Pixel(std::uint32_t x, std::uint32_t y) const;

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_width = 0, m_height = 0, m_bitCount = 0;
    bool m_bottomUp = true;
    std::uint32_t m_colours = 0;
    std::uint64_t m_palette = 0, m_pixels = 0, m_stride = 0;
};
