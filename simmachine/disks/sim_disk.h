#pragma once

#include <map>
#include <memory>
#include <optional>

#include "disk_store.h"
#include "scenario.h"
#include "sd_card.h"
#include "write_hold.h"

// One card as the machine's devices see it: its sectors, the size it reports
// (which may exceed what it holds), its write-protect switch, whether it is in
// the slot or pulled from the reader, a test's hold on its writes, what its
// physical drive says of itself and what its SD commands answer.
class SimDisk {
public:
    explicit SimDisk(std::unique_ptr<DiskStore> store) : m_store(std::move(store)), m_reportedSectors(Sectors()) {}
    SimDisk(const SimDisk&) = delete;
    SimDisk& operator=(const SimDisk&) = delete;
    // A write still held goes on.
    ~SimDisk();

    // False when the disk cannot be as described: it would report less than it holds.
    bool Accepts(const DiskDescription& description) const {
        return description.reportedSectors.value_or(Sectors()) >= Sectors();
    }
    // Takes the switches of a description it accepts and what its drive says
    // of itself; a changed hold replaces the one before, which lets go.
    void Configure(const DiskDescription& description, const DiskIdentity& identity);

    // The sectors it holds, which transfers reach.
    std::uint32_t Sectors() const { return m_store->Sectors(); }
    // The size that size queries answer.
    std::uint64_t ReportedSectors() const { return m_reportedSectors; }
    std::uint64_t ReportedBytes() const { return m_reportedSectors * kSectorBytes; }
    bool IsWriteProtected() const { return m_bWriteProtected; }
    // No card in the slot: there was none, or it was pulled.
    bool IsEmpty() const { return !m_bMediaPresent || (m_pullAfterWrites && m_writes >= *m_pullAfterWrites); }
    bool IsFloppy() const { return m_bFloppy; }
    bool InRange(std::uint64_t first, std::uint64_t count) const { return count <= Sectors() && first <= Sectors() - count; }
    // What its physical drive reports: the STORAGE_BUS_TYPE (only the SD bus
    // carries SD commands), the removable-media flag and its INQUIRY strings.
    const DiskIdentity& Identity() const { return m_identity; }
    DWORD Bus() const { return m_identity.bus; }
    // What the SD bus driver writes into the header of its answer to a command; null when nothing.
    const AnswerHeader* AnswerHeaderFor(std::uint8_t index) const;
    SdCard& Card() { return m_card; }

    // Transfers through the reader: NO_ERROR, ERROR_DEVICE_NOT_CONNECTED once
    // pulled, ERROR_SECTOR_NOT_FOUND beyond the end, ERROR_WRITE_PROTECT.
    DWORD Read(std::uint64_t first, std::uint64_t count, std::uint8_t* out);
    DWORD Write(std::uint64_t first, std::uint64_t count, const std::uint8_t* in);

    // The hold a write coming now is to wait on, or null; see WriteHold.
    std::shared_ptr<WriteHold> CatchWrite();
    // The hold a test set on the disk, or null.
    std::shared_ptr<WriteHold> Hold() const { return m_hold; }

    // The sectors themselves, whatever the card's state: for tests and the system's own reads.
    DiskStore& Store() { return *m_store; }

private:
    std::unique_ptr<DiskStore> m_store;
    std::uint64_t m_reportedSectors;
    bool m_bWriteProtected = false;
    bool m_bMediaPresent = true;
    bool m_bFloppy = false;
    std::optional<std::uint32_t> m_pullAfterWrites;
    std::uint32_t m_writes = 0;
    DiskIdentity m_identity;
    std::map<std::uint8_t, AnswerHeader> m_answerHeaders;
    SdCard m_card;
    // Shared with a write that waits on it, which may outlive the disk.
    std::shared_ptr<WriteHold> m_hold;
};
