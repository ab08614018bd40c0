#include "sim_disk.h"

SimDisk::~SimDisk() {
    if (m_hold)
        m_hold->Release();
}

void SimDisk::Configure(const DiskDescription& description, const DiskIdentity& identity) {
    const bool sameHold = m_hold ? description.hold && m_hold->Rule() == *description.hold : !description.hold;
    if (!sameHold) {
        // Made first: when the system has no event for it, the disk stays as it was.
        std::shared_ptr<WriteHold> hold = description.hold ? std::make_shared<WriteHold>(*description.hold) : nullptr;
        if (m_hold)
            m_hold->Release();
        m_hold = std::move(hold);
    }
    m_reportedSectors = description.reportedSectors.value_or(Sectors());
    m_bWriteProtected = description.writeProtected;
    m_bMediaPresent = description.mediaPresent;
    m_bFloppy = description.floppy;
    m_pullAfterWrites = description.pullAfterWrites;
    m_identity = identity;
    m_answerHeaders = description.answerHeaders;
    m_card.Configure(description.card, m_reportedSectors);
}

const AnswerHeader* SimDisk::AnswerHeaderFor(std::uint8_t index) const {
    const auto found = m_answerHeaders.find(index);
    return found != m_answerHeaders.end() ? &found->second : nullptr;
}

std::shared_ptr<WriteHold> SimDisk::CatchWrite() {
    return m_hold && m_hold->Catches(m_writes) ? m_hold : nullptr;
}

DWORD SimDisk::Read(std::uint64_t first, std::uint64_t count, std::uint8_t* out) {
    if (IsEmpty())
        return ERROR_DEVICE_NOT_CONNECTED;
    if (!InRange(first, count))
        return ERROR_SECTOR_NOT_FOUND;
    return m_store->Read(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(count), out);
}

DWORD SimDisk::Write(std::uint64_t first, std::uint64_t count, const std::uint8_t* in) {
    if (IsEmpty())
        return ERROR_DEVICE_NOT_CONNECTED;
    if (m_bWriteProtected)
        return ERROR_WRITE_PROTECT;
    if (!InRange(first, count))
        return ERROR_SECTOR_NOT_FOUND;
    const DWORD error = m_store->Write(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(count), in);
    if (error == NO_ERROR)
        ++m_writes;
    return error;
}
