#include "pe_file.h"

#include <stdexcept>

namespace {

constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;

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
    const std::uint32_t magic = U16(optional);
    if (magic != kPe32Magic && magic != kPe32PlusMagic)
        throw std::runtime_error("neither a PE32 nor a PE32+ file");
    m_pe32Plus = magic == kPe32PlusMagic;
    m_sectionTable = optional + optionalSize;
    // PE32+ drops the data base and widens the image base and the four stack
    // and heap sizes: the directories begin 16 bytes further on.
    const std::uint64_t directoryCount = optional + (m_pe32Plus ? 108 : 92);
    m_nDirectories = U32(directoryCount);
    m_directories = directoryCount + 4;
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
