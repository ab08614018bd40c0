#pragma once

#include <cstdint>

// The sector size of every image file.
constexpr std::uint32_t kImageSectorBytes = 512;
