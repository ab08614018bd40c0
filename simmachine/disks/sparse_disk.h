#pragma once

#include <map>
#include <memory>

#include "disk_store.h"

// A zero-filled disk in memory that keeps only the chunks written to, so that
// a card of 2^32-1 sectors costs what was written to it.
class SparseDisk : public DiskStore {
public:
    explicit SparseDisk(std::uint32_t sectors) : m_sectors(sectors) {}

    std::uint32_t Sectors() const override { return m_sectors; }
    DWORD Read(std::uint32_t first, std::uint32_t count, std::uint8_t* out) override;
    DWORD Write(std::uint32_t first, std::uint32_t count, const std::uint8_t* in) override;
    DWORD SaveTo(HANDLE file) override;
    DWORD Flush() override { return NO_ERROR; }

private:
    static constexpr std::uint32_t kChunkSectors = 128;
    using Chunk = std::unique_ptr<std::uint8_t[]>;

    // Calls visit(chunk index, first sector in it, sectors, bytes done) for
    // each chunk piece of a transfer.
    template <typename Visit>
    static void ForEachPiece(std::uint32_t first, std::uint32_t count, Visit visit);

    std::uint32_t m_sectors;
    std::map<std::uint32_t, Chunk> m_chunks;
};
