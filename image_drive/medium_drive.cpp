#include "medium_drive.h"

#include "sector.h"

namespace {

std::uint64_t Offset(std::uint32_t sector) {
    return std::uint64_t(sector) * kSectorBytes;
}

std::size_t ByteCount(std::uint32_t count) {
    return std::size_t(count) * kSectorBytes;
}

} // namespace

MediumDrive::MediumDrive(CardMedium& medium, const SDCardInfo& card)
    : SDDrive(0), m_medium(medium) {
    m_cardInfo = card;
    m_pCardInfo = &m_cardInfo;
}

int MediumDrive::IsNotReady() {
    return 0;
}

int MediumDrive::Lock() {
    m_bLocked = m_medium.IsHeld() ? 1 : 0;
    return m_bLocked ? 0 : 1;
}

// The medium stays held until it is closed.
void MediumDrive::Unlock() {
    m_bLocked = 0;
}

void MediumDrive::ReadSectors(void* buffer, std::uint32_t firstSector, std::uint32_t count) {
    m_medium.Read(Offset(firstSector), buffer, ByteCount(count));
}

void MediumDrive::WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) {
    m_medium.Write(Offset(firstSector), buffer, ByteCount(count));
}
