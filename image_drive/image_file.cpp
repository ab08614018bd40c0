#include "image_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "image_file_error.h"
#include "sector.h"

namespace {

// Non-blocking, so that opening a FIFO does not wait for a writer.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr mode_t kNewFileMode = 0666;

UniqueFd OpenForWriting(const std::string& path) {
    UniqueFd file(::open(path.c_str(), O_RDWR | kOpenFlags));
    if (!file.IsValid() && errno == EISDIR)
        throw ImageFileError(kLocImageNotRegular, 0);
    if (!file.IsValid())
        throw ImageFileError(kLocImageOpen, errno);
    return file;
}

// pread and pwrite may move fewer bytes than asked.
template <typename Transfer, typename Byte>
void TransferAll(Transfer transfer, int fd, Byte* data, std::size_t size, std::uint64_t offset,
                 std::int32_t location) {
    while (size > 0) {
        const ssize_t done = transfer(fd, data, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            throw ImageFileError(location, done < 0 ? errno : 0,
                                 static_cast<std::uint32_t>(offset / kSectorBytes));
        data += done;
        size -= static_cast<std::size_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
}

} // namespace

ImageFile::ImageFile(const std::string& path, ImageAccess access) : m_path(path) {
    switch (access) {
    case ImageAccess::kLook:
        m_file.Reset(::open(path.c_str(), O_RDONLY | kOpenFlags));
        if (!m_file.IsValid())
            throw ImageFileError(kLocImageOpen, errno);
        break;
    case ImageAccess::kWriteOrCreate:
        // O_EXCL tells whether this object made the file, and so may remove it.
        m_file.Reset(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, kNewFileMode));
        m_created = m_file.IsValid();
        if (!m_created && errno != EEXIST)
            throw ImageFileError(kLocImageCreate, errno);
        if (!m_created)
            m_file = OpenForWriting(path);
        break;
    case ImageAccess::kWrite:
        m_file = OpenForWriting(path);
        break;
    }

    struct stat st;
    if (::fstat(m_file.Get(), &st) != 0)
        throw ImageFileError(kLocImageQuery, errno);
    if (!S_ISREG(st.st_mode))
        throw ImageFileError(kLocImageNotRegular, 0);
    if (access == ImageAccess::kLook)
        return;
    if (::flock(m_file.Get(), LOCK_EX | LOCK_NB) != 0)
        throw errno == EWOULDBLOCK ? ImageFileError(kLocImageLocked, 0)
                                   : ImageFileError(kLocImageLock, errno);
    m_locked = true;
    // A formatter that held the lock before may have removed the file it made.
    if (!PathNamesThisFile())
        throw ImageFileError(kLocImageReplaced, 0);
}

std::uint64_t ImageFile::Size() const {
    struct stat st;
    if (::fstat(m_file.Get(), &st) != 0)
        throw ImageFileError(kLocImageQuery, errno);
    return static_cast<std::uint64_t>(st.st_size);
}

void ImageFile::Resize(std::uint64_t bytes) {
    if (::ftruncate(m_file.Get(), static_cast<off_t>(bytes)) != 0)
        throw ImageFileError(kLocImageResize, errno);
}

void ImageFile::Read(std::uint64_t offset, void* buffer, std::size_t bytes) const {
    TransferAll(::pread, m_file.Get(), static_cast<char*>(buffer), bytes, offset, kLocImageRead);
}

void ImageFile::Write(std::uint64_t offset, const void* buffer, std::size_t bytes) {
    TransferAll(::pwrite, m_file.Get(), static_cast<const char*>(buffer), bytes, offset,
                kLocImageWrite);
}

void ImageFile::Flush() {
    if (::fsync(m_file.Get()) != 0)
        throw ImageFileError(kLocImageFlush, errno);
}

void ImageFile::Remove() noexcept {
    if (PathNamesThisFile())
        ::unlink(m_path.c_str());
}

bool ImageFile::PathNamesThisFile() const {
    struct stat opened;
    struct stat named;
    return ::fstat(m_file.Get(), &opened) == 0 && ::stat(m_path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
