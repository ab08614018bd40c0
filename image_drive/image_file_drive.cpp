#include "image_file_drive.h"

#include "sector.h"

namespace {

std::uint64_t Offset(std::uint32_t sector) {
    return std::uint64_t(sector) * kSectorBytes;
}

std::size_t ByteCount(std::uint32_t count) {
    return std::size_t(count) * kSectorBytes;
}

} // namespace

ImageFileDrive::ImageFileDrive(ImageFile& file, const SDCardInfo& card)
    : SDDrive(0), m_file(file) {
    m_cardInfo = card;
    m_pCardInfo = &m_cardInfo;
}

int ImageFileDrive::IsNotReady() {
    return 0;
}

int ImageFileDrive::Lock() {
    m_bLocked = m_file.IsLocked() ? 1 : 0;
    return m_bLocked ? 0 : 1;
}

// The file keeps its lock until it is closed.
void ImageFileDrive::Unlock() {
    m_bLocked = 0;
}

void ImageFileDrive::ReadSectors(void* buffer, std::uint32_t firstSector, std::uint32_t count) {
    m_file.Read(Offset(firstSector), buffer, ByteCount(count));
}

void ImageFileDrive::WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) {
    m_file.Write(Offset(firstSector), buffer, ByteCount(count));
}
