#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "build_sd_format.h"
#include "system_area_stream.h"

// The whole system area of a built builder as one image, put together from
// the stream the format run writes from: for tests that look at it whole.
inline std::vector<std::uint8_t> SystemAreaBytes(const BuildSDFormat& builder) {
    constexpr std::uint32_t kChunk = 64;
    const std::uint32_t n = builder.GetLayout().ImageSectors();
    const std::size_t ss = builder.GetSS();
    std::vector<std::uint8_t> image(n * ss);
    SystemAreaStream stream(builder, kChunk);
    for (std::uint32_t p = 0; p < n; p += kChunk) {
        const std::uint32_t count = std::min(kChunk, n - p);
        std::memcpy(image.data() + p * ss, stream.Sectors(p, count), count * ss);
    }
    return image;
}
