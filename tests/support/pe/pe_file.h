#pragma once

#include <cstdint>
#include <vector>

#include "byte_reader.h"

// The headers of a PE file held in memory, 32-bit (PE32) or 64-bit (PE32+):
// its section table and data directories. Construction throws
// std::runtime_error when the bytes are no such file.
class PeFile : public ByteReader {
public:
    explicit PeFile(const std::vector<std::uint8_t>& bytes);

    // A 64-bit file: its optional header is PE32+, its import thunks 8 bytes wide.
    bool IsPe32Plus() const { return m_pe32Plus; }

    // The file offset of a relative virtual address, through the section table.
    std::uint64_t OffsetOf(std::uint32_t rva) const;

    // The address of data directory index; 0 when the file has none.
    std::uint32_t DirectoryAddress(std::uint32_t index) const;

    static constexpr std::uint32_t kExportDirectory = 0;
    static constexpr std::uint32_t kImportDirectory = 1;
    static constexpr std::uint32_t kResourceDirectory = 2;
    static constexpr std::uint32_t kDelayImportDirectory = 13;

private:
    bool m_pe32Plus = false;
    std::uint64_t m_sectionTable = 0;
    std::uint32_t m_nSections = 0;
    std::uint64_t m_directories = 0;
    std::uint32_t m_nDirectories = 0;
};
