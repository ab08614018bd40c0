#include "recording_drive.h"

#include <cstring>

#include "sector.h"
#include "transfer_buffer.h"

RecordingDrive::RecordingDrive(const SDCardInfo& card, int driveNumber) : SDDrive(driveNumber) {
    m_cardInfo = card;
    m_pCardInfo = &m_cardInfo;
}

int RecordingDrive::IsNotReady() {
    return 0;
}

int RecordingDrive::Lock() {
    m_bLocked = 1;
    return 0;
}

void RecordingDrive::Unlock() {
    m_bLocked = 0;
}

void RecordingDrive::ReadSectors(void* buffer, std::uint32_t firstSector, std::uint32_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::uint32_t i = 0; i < count; ++i, out += kSectorBytes) {
        const auto it = m_sectors.find(firstSector + i);
        if (it == m_sectors.end())
            std::memset(out, 0, kSectorBytes);
        else
            std::memcpy(out, it->second.data(), kSectorBytes);
    }
}

void RecordingDrive::WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) {
    if (m_writes.size() == m_failAt)
        throw ErrorObject(kOriginCore, kFailLocation, kErrGeneral);
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    m_writes.push_back({firstSector, count, in[0], in[count * kSectorBytes - 1], IsTransferAligned(buffer)});
    for (std::uint32_t i = 0; i < count && firstSector + i < kKeptSectors; ++i, in += kSectorBytes)
        m_sectors[firstSector + i].assign(in, in + kSectorBytes);
}

const std::vector<std::uint8_t>* RecordingDrive::Sector(std::uint32_t sector) const {
    const auto it = m_sectors.find(sector);
    return it == m_sectors.end() ? nullptr : &it->second;
}
