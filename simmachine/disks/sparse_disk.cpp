#include "sparse_disk.h"

#include <algorithm>
#include <cstring>

#include "file_io.h"

template <typename Visit>
void SparseDisk::ForEachPiece(std::uint32_t first, std::uint32_t count, Visit visit) {
    std::size_t done = 0;
    while (count > 0) {
        const std::uint32_t offset = first % kChunkSectors;
        const std::uint32_t piece = std::min(count, kChunkSectors - offset);
        visit(first / kChunkSectors, offset, piece, done);
        done += std::size_t(piece) * kSectorBytes;
        first += piece;
        count -= piece;
    }
}

DWORD SparseDisk::Read(std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
    ForEachPiece(first, count, [&](std::uint32_t index, std::uint32_t offset, std::uint32_t sectors, std::size_t done) {
        const auto found = m_chunks.find(index);
        const std::size_t bytes = std::size_t(sectors) * kSectorBytes;
        if (found == m_chunks.end())
            std::memset(out + done, 0, bytes);
        else
            std::memcpy(out + done, found->second.get() + std::size_t(offset) * kSectorBytes, bytes);
    });
    return NO_ERROR;
}

DWORD SparseDisk::Write(std::uint32_t first, std::uint32_t count, const std::uint8_t* in) {
    ForEachPiece(first, count, [&](std::uint32_t index, std::uint32_t offset, std::uint32_t sectors, std::size_t done) {
        Chunk& chunk = m_chunks[index];
        if (!chunk)
            chunk.reset(new std::uint8_t[std::size_t(kChunkSectors) * kSectorBytes]());
        std::memcpy(chunk.get() + std::size_t(offset) * kSectorBytes, in + done, std::size_t(sectors) * kSectorBytes);
    });
    return NO_ERROR;
}

// Only the chunks written go to the file; the end of file makes the rest zeros.
DWORD SparseDisk::SaveTo(HANDLE file) {
    for (const auto& [index, chunk] : m_chunks) {
        const std::uint64_t first = std::uint64_t(index) * kChunkSectors;
        const std::uint64_t sectors = std::min<std::uint64_t>(kChunkSectors, m_sectors - first);
        DWORD error = SeekTo(file, first * kSectorBytes);
        if (error == NO_ERROR)
            error = WriteExactly(file, chunk.get(), static_cast<DWORD>(sectors * kSectorBytes));
        if (error != NO_ERROR)
            return error;
    }
    if (const DWORD error = SeekTo(file, std::uint64_t(m_sectors) * kSectorBytes))
        return error;
    return ::SetEndOfFile(file) ? NO_ERROR : ::GetLastError();
}
