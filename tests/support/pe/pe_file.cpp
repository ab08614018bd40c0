#include "pe_file.h"

#include <stdexcept>

namespace {

constexpr std::uint16_t kPe32Magic = 0x10B;

} // namespace

PeFile::PeFile(const std::vector<std::uint8_t>& bytes) : ByteReader(bytes) {
    if (U16(0) != 0x5A4D)
        throw std::runtime_error("no MZ header");
    const std::uint64_t nt = U32(0x3C);
    if (U32(nt) != 0x00004550)
        throw std::runtime_error("no PE signature");
    m_nSections = U16(nt + 6);
    const std::uint32_t optionalSize = U16(nt + 20);
    const std::uint64_t optional = nt + 24;
    if (U16(optional) != kPe32Magic)
        throw std::runtime_error("not a 32-bit PE file");
    m_sectionTable = optional + optionalSize;
    m_nDirectories = U32(optional + 92);
    m_directories = optional + 96;
}

std::uint64_t PeFile::OffsetOf(std::uint32_t rva) const {
    for (std::uint32_t i = 0; i < m_nSections; ++i) {
        const std::uint64_t section = m_sectionTable + 40ull * i;
        const std::uint32_t virtualSize = U32(section + 8), address = U32(section + 12);
        const std::uint32_t rawSize = U32(section + 16), raw = U32(section + 20);
        const std::uint32_t span = virtualSize > rawSize ? virtualSize : rawSize;
        if (rva >= address && rva - address < span)
            return std::uint64_t(raw) + (rva - address);
    }
    throw std::runtime_error("address outside every section");
}

std::uint32_t PeFile::DirectoryAddress(std::uint32_t index) const {
    return index < m_nDirectories ? U32(m_directories + 8ull * index) : 0;
}
