#include "interruptible_drive.h"

#include <utility>

#include "interruption.h"

InterruptibleDrive::InterruptibleDrive(SDDrive& drive, std::function<int()> stopSignal)
    : SDDrive(drive.DriveNumber()), m_drive(drive), m_stopSignal(std::move(stopSignal)) {
    m_cardInfo = *drive.CardInfo();
    m_pCardInfo = &m_cardInfo;
    m_bLocked = drive.IsLocked() ? 1 : 0;
}

int InterruptibleDrive::IsNotReady() {
    return m_drive.IsNotReady();
}

int InterruptibleDrive::Lock() {
    const int result = m_drive.Lock();
    m_bLocked = m_drive.IsLocked() ? 1 : 0;
    return result;
}

void InterruptibleDrive::Unlock() {
    m_drive.Unlock();
    m_bLocked = 0;
}

void InterruptibleDrive::ReadSectors(void* buffer, std::uint32_t firstSector, std::uint32_t count) {
    m_drive.ReadSectors(buffer, firstSector, count);
}

void InterruptibleDrive::WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) {
    if (const int signal = m_stopSignal())
        throw Interrupted(signal, firstSector);
    m_drive.WriteSectors(buffer, firstSector, count);
}
