#include "block_device.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fd_transfer.h"
#include "medium_error.h"

namespace {

// Transfers are staged in pieces of at most this many bytes.
constexpr std::size_t kStagingBytes = 1 << 20;

template <typename Value>
Value Query(int fd, unsigned long request) {
    Value value{};
    if (::ioctl(fd, request, &value) != 0)
        throw MediumError(kLocDeviceQuery, errno);
    return value;
}

} // namespace

BlockDevice::BlockDevice(const std::string& path)
    : m_device(::open(path.c_str(), O_RDWR | O_EXCL | O_DIRECT | O_CLOEXEC | O_NOCTTY)) {
    if (!m_device.IsValid())
        throw MediumError(errno == EBUSY ? kLocDeviceBusy : kLocDeviceOpen, errno);
    struct stat st;
    if (::fstat(m_device.Get(), &st) != 0)
        throw MediumError(kLocDeviceQuery, errno);
    // The path may have been turned into something else since it was checked.
    if (!S_ISBLK(st.st_mode))
        throw MediumError(kLocDeviceReplaced, 0);
    m_number = st.st_rdev;
}

std::uint64_t BlockDevice::Bytes() const {
    return Query<std::uint64_t>(m_device.Get(), BLKGETSIZE64);
}

bool BlockDevice::IsReadOnly() const {
    return Query<int>(m_device.Get(), BLKROGET) != 0;
}

void BlockDevice::Read(std::uint64_t offset, void* buffer, std::size_t bytes) const {
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::size_t done = 0; done < bytes;) {
        const std::size_t piece = std::min(bytes - done, kStagingBytes);
        std::uint8_t* staging = m_staging.Get(piece);
        ReadAt(m_device.Get(), staging, piece, offset + done, kLocDeviceRead);
        std::memcpy(out + done, staging, piece);
        done += piece;
    }
}

void BlockDevice::Write(std::uint64_t offset, const void* buffer, std::size_t bytes) {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    for (std::size_t done = 0; done < bytes;) {
        const std::size_t piece = std::min(bytes - done, kStagingBytes);
        std::uint8_t* staging = m_staging.Get(piece);
        std::memcpy(staging, in + done, piece);
        WriteAt(m_device.Get(), staging, piece, offset + done, kLocDeviceWrite);
        done += piece;
    }
}

void BlockDevice::Flush() {
    if (::fsync(m_device.Get()) != 0)
        throw MediumError(kLocDeviceFlush, errno);
}

void BlockDevice::DropBuffers() {
    if (::ioctl(m_device.Get(), BLKFLSBUF, 0) != 0 && errno != EACCES)
        throw MediumError(kLocDeviceDropBuffers, errno);
}

int BlockDevice::RereadPartitions() noexcept {
    return ::ioctl(m_device.Get(), BLKRRPART, 0) == 0 ? 0 : errno;
}
