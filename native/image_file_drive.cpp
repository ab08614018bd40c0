#include "image_file_drive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sector.h"

namespace {

// pread and pwrite may move fewer bytes than asked.
template <typename Transfer, typename Byte>
bool TransferAll(Transfer transfer, int fd, Byte* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t done = transfer(fd, data, size, offset);
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<std::size_t>(done);
        offset += done;
    }
    return true;
}

} // namespace

ImageFileDrive::ImageFileDrive(const std::string& path, std::uint16_t heads,
                               std::uint16_t sectorsPerTrack, std::uint32_t protectedSectors)
    : SDDrive(0), m_file(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    struct stat st;
    if (!m_file.IsValid() || ::fstat(m_file.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw ErrorObject(kOriginCore, kLocImageOpen, kErrOpenDevice);
    std::uint32_t sectors = 0;
    if (!SectorsForSize(static_cast<std::uint64_t>(st.st_size), sectors))
        throw ErrorObject(kOriginCore, kLocImageSize, kErrDeviceControl);
    m_cardInfo.totalSectors = sectors;
    m_cardInfo.heads = heads;
    m_cardInfo.sectorsPerTrack = sectorsPerTrack;
    m_cardInfo.bytesPerSector = kSectorBytes;
    m_cardInfo.protectedSectors = protectedSectors;
    m_pCardInfo = &m_cardInfo;
}

ImageFileDrive::~ImageFileDrive() {
    Unlock();
}

bool ImageFileDrive::SectorsForSize(std::uint64_t bytes, std::uint32_t& sectors) {
    if (bytes % kSectorBytes != 0 || bytes / kSectorBytes > UINT32_MAX)
        return false;
    sectors = static_cast<std::uint32_t>(bytes / kSectorBytes);
    return true;
}

int ImageFileDrive::IsNotReady() {
    return m_file.IsValid() ? 0 : 1;
}

int ImageFileDrive::Lock() {
    if (m_bLocked)
        return 0;
    if (::flock(m_file.Get(), LOCK_EX | LOCK_NB) != 0)
        return 1;
    m_bLocked = 1;
    return 0;
}

void ImageFileDrive::Unlock() {
    if (m_bLocked) {
        ::fsync(m_file.Get());
        ::flock(m_file.Get(), LOCK_UN);
    }
    m_bLocked = 0;
}

void ImageFileDrive::ReadSectors(void* buffer, std::uint32_t firstSector, std::uint32_t count) {
    if (!TransferAll(::pread, m_file.Get(), static_cast<char*>(buffer),
                     std::size_t(count) * kSectorBytes, off_t(firstSector) * kSectorBytes))
        throw ErrorObject(kOriginCore, kLocImageRead, kErrGeneral);
}

void ImageFileDrive::WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) {
    if (!TransferAll(::pwrite, m_file.Get(), static_cast<const char*>(buffer),
                     std::size_t(count) * kSectorBytes, off_t(firstSector) * kSectorBytes))
        throw ErrorObject(kOriginCore, kLocImageWrite, kErrGeneral);
}
