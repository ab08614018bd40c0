#pragma once

#include <memory>
#include <optional>

#include "disk_store.h"

// One card as the machine's devices see it: its sectors, the size it reports
// (which may exceed what it holds), its write-protect switch, and when it is
// pulled from the reader.
class SimDisk {
public:
    SimDisk(std::unique_ptr<DiskStore> store, std::uint64_t reportedSectors, bool writeProtected,
            std::optional<std::uint32_t> pullAfterWrites)
        : m_store(std::move(store)), m_reportedSectors(reportedSectors), m_bWriteProtected(writeProtected),
          m_pullAfterWrites(pullAfterWrites) {}

    // The sectors it holds, which transfers reach.
    std::uint32_t Sectors() const { return m_store->Sectors(); }
    // The size that size queries answer.
    std::uint64_t ReportedSectors() const { return m_reportedSectors; }
    std::uint64_t ReportedBytes() const { return m_reportedSectors * kSectorBytes; }
    bool IsWriteProtected() const { return m_bWriteProtected; }
    bool IsPulled() const { return m_pullAfterWrites && m_writes >= *m_pullAfterWrites; }
    bool InRange(std::uint64_t first, std::uint64_t count) const { return count <= Sectors() && first <= Sectors() - count; }

    // Transfers through the reader: NO_ERROR, ERROR_DEVICE_NOT_CONNECTED once
    // pulled, ERROR_SECTOR_NOT_FOUND beyond the end, ERROR_WRITE_PROTECT.
    DWORD Read(std::uint64_t first, std::uint64_t count, std::uint8_t* out);
    DWORD Write(std::uint64_t first, std::uint64_t count, const std::uint8_t* in);

    // The sectors themselves, whatever the card's state: for tests and the system's own reads.
    DiskStore& Store() { return *m_store; }

private:
    std::unique_ptr<DiskStore> m_store;
    std::uint64_t m_reportedSectors;
    bool m_bWriteProtected;
    std::optional<std::uint32_t> m_pullAfterWrites;
    std::uint32_t m_writes = 0;
};
