#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "sd_drive.h"

// A card in memory that records every transfer. The contents of the first
// kKeptSectors sectors are kept (never written ones read as zero); of every
// write, the first and last byte and whether its buffer was page-aligned.
// Can fail the Nth write.
class RecordingDrive : public SDDrive {
public:
    struct Write {
        std::uint32_t first, count;
        std::uint8_t firstByte, lastByte;
        bool pageAligned;
    };

    explicit RecordingDrive(const SDCardInfo& card, int driveNumber = 5);

    int IsNotReady() override;
    int Lock() override;
    void Unlock() override;
    void ReadSectors(void* buffer, std::uint32_t firstSector, std::uint32_t count) override;
    void WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) override;

    // Throws ErrorObject(0, kFailLocation, 0xFF00) on the write with this index.
    void FailWrite(std::size_t index) { m_failAt = index; }
    static constexpr std::int32_t kFailLocation = 871;
    static constexpr std::uint32_t kKeptSectors = 65536;

    const std::vector<Write>& Writes() const { return m_writes; }
    // What was last written to a kept sector; null when never written.
    const std::vector<std::uint8_t>* Sector(std::uint32_t sector) const;

private:
    std::vector<Write> m_writes;
    std::map<std::uint32_t, std::vector<std::uint8_t>> m_sectors;
    std::size_t m_failAt = SIZE_MAX;
};
