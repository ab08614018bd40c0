#pragma once

#include <cstdint>

// The sector size of every image file, as the image drive reads it.
constexpr std::uint32_t kImageSectorBytes = 512;
