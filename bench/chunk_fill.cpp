#include "chunk_fill.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "bench_card.h"
#include "format_drive.h"

namespace {

// pwrite may write fewer bytes than asked; 0 bytes means the file cannot grow.
void WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, data, size, offset);
        if (done <= 0)
            throw std::system_error(done < 0 ? errno : EIO, std::generic_category(), "pwrite");
        data += done;
        size -= static_cast<std::size_t>(done);
        offset += done;
    }
}

} // namespace

void FillWithChunk(int fd, const std::uint8_t* chunk, std::uint32_t sectors) {
    for (std::uint64_t p = 0; p < sectors; p += kFormatChunkSectors) {
        const std::uint64_t count = std::min<std::uint64_t>(sectors - p, kFormatChunkSectors);
        WriteAll(fd, chunk, count * kSectorBytes, static_cast<off_t>(p * kSectorBytes));
    }
}
