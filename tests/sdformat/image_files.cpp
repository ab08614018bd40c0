#include "image_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <stdexcept>

#include "sector.h"
#include "le_bytes.h"
#include "unique_fd.h"

namespace {

constexpr std::size_t kSnapshotHeadBytes = 1 << 20;
constexpr std::size_t kCopyChunkBytes = 1 << 20;

UniqueFd OpenOrThrow(const std::string& path, int flags, mode_t mode = 0644) {
    UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC, mode));
    if (!fd.IsValid())
        throw std::runtime_error("cannot open " + path);
    return fd;
}

// pread and pwrite may move fewer bytes than asked.
template <typename Transfer, typename Byte>
void TransferExactly(Transfer transfer, int fd, Byte* data, std::size_t count, std::uint64_t offset,
                     const std::string& what) {
    while (count > 0) {
        const ssize_t done = transfer(fd, data, count, static_cast<off_t>(offset));
        if (done <= 0)
            throw std::runtime_error(what);
        data += done;
        count -= static_cast<std::size_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
}

void ReadExactly(int fd, std::uint8_t* data, std::size_t count, std::uint64_t offset,
                 const std::string& path) {
    TransferExactly(::pread, fd, data, count, offset, "cannot read " + path);
}

void WriteExactly(int fd, const std::uint8_t* data, std::size_t count, std::uint64_t offset,
                  const std::string& path) {
    TransferExactly(::pwrite, fd, data, count, offset, "cannot write " + path);
}

} // namespace

Bytes RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(1, 255);
    Bytes bytes(count);
    for (std::uint8_t& b : bytes)
        b = static_cast<std::uint8_t>(byte(generator));
    return bytes;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    const UniqueFd fd = OpenOrThrow(path, O_WRONLY | O_CREAT | O_TRUNC);
    WriteExactly(fd.Get(), bytes.data(), bytes.size(), 0, path);
}

Bytes ReadFileRange(const std::string& path, std::uint64_t offset, std::size_t count) {
    const UniqueFd fd = OpenOrThrow(path, O_RDONLY);
    Bytes bytes(count);
    ReadExactly(fd.Get(), bytes.data(), count, offset, path);
    return bytes;
}

Bytes ReadWholeFile(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot stat " + path);
    return ReadFileRange(path, 0, static_cast<std::size_t>(st.st_size));
}

void ResizeFile(const std::string& path, std::uint64_t bytes) {
    const UniqueFd fd = OpenOrThrow(path, O_WRONLY | O_CREAT);
    if (::ftruncate(fd.Get(), static_cast<off_t>(bytes)) != 0)
        throw std::runtime_error("cannot resize " + path);
}

PartitionEntry ReadPartitionEntry(const std::string& image) {
    const Bytes mbr = ReadFileRange(image, 0, kSectorBytes);
    return {GetLE32(&mbr[0x1C6]), GetLE32(&mbr[0x1CA])};
}

bool FileState::operator==(const FileState& other) const {
    return exists == other.exists && regular == other.regular && size == other.size &&
           allocatedBytes == other.allocatedBytes && head == other.head;
}

FileState SnapshotFile(const std::string& path) {
    FileState state;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return state;
    state.exists = true;
    state.regular = S_ISREG(st.st_mode);
    if (!state.regular)
        return state;
    state.size = static_cast<std::uint64_t>(st.st_size);
    state.allocatedBytes = static_cast<std::uint64_t>(st.st_blocks) * 512;
    state.head = ReadFileRange(
        path, 0, static_cast<std::size_t>(std::min<std::uint64_t>(state.size, kSnapshotHeadBytes)));
    return state;
}

void CopyRangeSparse(const std::string& source, std::uint64_t offset, std::uint64_t length,
                     const std::string& dest) {
    const UniqueFd in = OpenOrThrow(source, O_RDONLY);
    const UniqueFd out = OpenOrThrow(dest, O_WRONLY | O_CREAT | O_TRUNC);
    const std::uint64_t end = offset + length;
    Bytes chunk(kCopyChunkBytes);
    std::uint64_t position = offset;
    while (position < end) {
        const off_t data = ::lseek(in.Get(), static_cast<off_t>(position), SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) // nothing but a hole up to the end of the file
                break;
            throw std::runtime_error("SEEK_DATA failed on " + source);
        }
        const off_t hole = ::lseek(in.Get(), data, SEEK_HOLE);
        if (hole < 0)
            throw std::runtime_error("SEEK_HOLE failed on " + source);
        const std::uint64_t extentEnd = std::min<std::uint64_t>(static_cast<std::uint64_t>(hole), end);
        for (position = static_cast<std::uint64_t>(data); position < extentEnd;) {
            const std::size_t count =
                static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunkBytes, extentEnd - position));
            ReadExactly(in.Get(), chunk.data(), count, position, source);
            WriteExactly(out.Get(), chunk.data(), count, position - offset, dest);
            position += count;
        }
        position = std::max(position, extentEnd);
    }
    if (::ftruncate(out.Get(), static_cast<off_t>(length)) != 0)
        throw std::runtime_error("cannot size " + dest);
}
