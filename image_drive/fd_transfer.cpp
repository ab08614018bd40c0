#include "fd_transfer.h"

#include <unistd.h>

#include <cerrno>

#include "medium_error.h"
#include "sector.h"

namespace {

// pread and pwrite may move fewer bytes than asked.
template <typename Transfer, typename Byte>
void TransferAll(Transfer transfer, int fd, Byte* data, std::size_t size, std::uint64_t offset,
                 std::int32_t location) {
    while (size > 0) {
        const ssize_t done = transfer(fd, data, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            throw MediumError(location, done < 0 ? errno : 0,
                              static_cast<std::uint32_t>(offset / kSectorBytes));
        data += done;
        size -= static_cast<std::size_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
}

} // namespace

void ReadAt(int fd, void* buffer, std::size_t bytes, std::uint64_t offset, std::int32_t location) {
    TransferAll(::pread, fd, static_cast<char*>(buffer), bytes, offset, location);
}

void WriteAt(int fd, const void* buffer, std::size_t bytes, std::uint64_t offset, std::int32_t location) {
    TransferAll(::pwrite, fd, static_cast<const char*>(buffer), bytes, offset, location);
}
