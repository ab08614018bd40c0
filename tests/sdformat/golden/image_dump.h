#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sd_format_layout.h"

using ImageBytes = std::vector<std::uint8_t>;

// The stored form of a reference image: "#" comment lines, the image size in
// sectors, then one "sector+offset: 16 hex bytes" row for each 16-byte row
// that is not all zero. Every byte not listed is zero.
// The comments head the dump, one line each.
std::string DumpImage(const ImageBytes& image, const SDFormatLayout& layout,
                      const std::vector<std::string>& comments);

// The whole image a dump stands for; empty if the text is not a dump.
std::optional<ImageBytes> ParseImageDump(const std::string& text);
