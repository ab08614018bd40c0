#pragma once

#include <cstdint>

#include "transfer_buffer.h"

class BuildSDFormat;

// A built system area handed out chunk by chunk, as it is written: the
// builder's rendered sectors laid over zeros. It holds two page-aligned
// chunks, whatever the card's size: one of zeros for the long runs of empty
// FAT and directory sectors, and one in which a chunk with rendered sectors
// is put together.
class SystemAreaStream {
public:
    SystemAreaStream(const BuildSDFormat& builder, std::uint32_t chunkSectors);
    SystemAreaStream(const SystemAreaStream&) = delete;
    SystemAreaStream& operator=(const SystemAreaStream&) = delete;

    // The bytes of sectors first to first + count - 1 of the system area,
    // count at most the chunk size; valid until the next call.
    const std::uint8_t* Sectors(std::uint32_t first, std::uint32_t count);

private:
    const BuildSDFormat& m_builder;
    std::uint32_t m_nChunkSectors;
    const TransferBuffer m_zeros;
    TransferBuffer m_chunk;
};
