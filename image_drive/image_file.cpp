#include "image_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fd_transfer.h"
#include "medium_error.h"

namespace {

// Non-blocking, so that opening a FIFO does not wait for a writer.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr mode_t kNewFileMode = 0666;

UniqueFd OpenForWriting(const std::string& path) {
    UniqueFd file(::open(path.c_str(), O_RDWR | kOpenFlags));
    if (!file.IsValid() && errno == EISDIR)
        throw MediumError(kLocImageNotRegular, 0);
    if (!file.IsValid())
        throw MediumError(kLocImageOpen, errno);
    return file;
}

} // namespace

ImageFile::ImageFile(const std::string& path, ImageAccess access) : m_path(path) {
    switch (access) {
    case ImageAccess::kLook:
        m_file.Reset(::open(path.c_str(), O_RDONLY | kOpenFlags));
        if (!m_file.IsValid())
            throw MediumError(kLocImageOpen, errno);
        break;
    case ImageAccess::kWriteOrCreate:
        // O_EXCL tells whether this object made the file, and so may remove it.
        m_file.Reset(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, kNewFileMode));
        m_created = m_file.IsValid();
        if (!m_created && errno != EEXIST)
            throw MediumError(kLocImageCreate, errno);
        if (!m_created)
            m_file = OpenForWriting(path);
        break;
    case ImageAccess::kWrite:
        m_file = OpenForWriting(path);
        break;
    }

    struct stat st;
    if (::fstat(m_file.Get(), &st) != 0)
        throw MediumError(kLocImageQuery, errno);
    if (!S_ISREG(st.st_mode))
        throw MediumError(kLocImageNotRegular, 0);
    if (access == ImageAccess::kLook)
        return;
    if (::flock(m_file.Get(), LOCK_EX | LOCK_NB) != 0)
        throw errno == EWOULDBLOCK ? MediumError(kLocImageLocked, 0)
                                   : MediumError(kLocImageLock, errno);
    m_locked = true;
    // A formatter that held the lock before may have removed the file it made.
    if (!PathNamesThisFile())
        throw MediumError(kLocImageReplaced, 0);
}

std::uint64_t ImageFile::Size() const {
    struct stat st;
    if (::fstat(m_file.Get(), &st) != 0)
        throw MediumError(kLocImageQuery, errno);
    return static_cast<std::uint64_t>(st.st_size);
}

void ImageFile::Resize(std::uint64_t bytes) {
    if (::ftruncate(m_file.Get(), static_cast<off_t>(bytes)) != 0)
        throw MediumError(kLocImageResize, errno);
}

void ImageFile::Read(std::uint64_t offset, void* buffer, std::size_t bytes) const {
    ReadAt(m_file.Get(), buffer, bytes, offset, kLocImageRead);
}

void ImageFile::Write(std::uint64_t offset, const void* buffer, std::size_t bytes) {
    WriteAt(m_file.Get(), buffer, bytes, offset, kLocImageWrite);
}

void ImageFile::Flush() {
    if (::fsync(m_file.Get()) != 0)
        throw MediumError(kLocImageFlush, errno);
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
