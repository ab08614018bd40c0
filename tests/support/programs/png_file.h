#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An RGB picture, rows top to bottom, three bytes a pixel.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    const std::uint8_t* At(int x, int y) const { return &pixels[(std::size_t(y) * width + x) * 3]; }
};

// Writes the picture as a PNG file (stored, not compressed: the file is a
// test's record, not a product); false when the file cannot be written.
bool WritePng(const std::wstring& path, const RgbImage& image);
