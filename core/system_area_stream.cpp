#include "system_area_stream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "build_sd_format.h"

SystemAreaStream::SystemAreaStream(const BuildSDFormat& builder, std::uint32_t chunkSectors)
    : m_builder(builder), m_nChunkSectors(chunkSectors),
      m_zeros(static_cast<std::size_t>(chunkSectors) * builder.GetSS(), 0), m_chunk(m_zeros.Size(), 0) {}

const std::uint8_t* SystemAreaStream::Sectors(std::uint32_t first, std::uint32_t count) {
    if (count > m_nChunkSectors)
        throw std::length_error("more sectors than a chunk holds");
    const std::uint64_t ss = m_builder.GetSS();
    const std::uint64_t begin = first * ss;
    const std::uint64_t end = begin + count * ss;
    bool composed = false;
    for (const RenderedSectors& rendered : m_builder.GetRenderedSectors()) {
        const std::uint64_t from = std::max<std::uint64_t>(begin, rendered.firstSector * ss);
        const std::uint64_t to = std::min<std::uint64_t>(end, rendered.firstSector * ss + rendered.bytes.size());
        if (from >= to)
            continue;
        if (!composed)
            std::memset(m_chunk.Data(), 0, static_cast<std::size_t>(end - begin));
        composed = true;
        std::memcpy(m_chunk.Data() + (from - begin), rendered.bytes.data() + (from - rendered.firstSector * ss),
                    static_cast<std::size_t>(to - from));
    }
    return composed ? m_chunk.Data() : m_zeros.Data();
}
