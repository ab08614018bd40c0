#include "pe_imports.h"

#include <stdexcept>

namespace {

constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint32_t kImportDirectory = 1;
constexpr std::uint32_t kDelayImportDirectory = 13;
constexpr std::uint32_t kOrdinalFlag = 0x80000000u;

// Bounds-checked little-endian reads of the file; a read outside it throws
// std::runtime_error.
class PeFile {
public:
    explicit PeFile(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    std::uint32_t U16(std::uint64_t offset) const { return Get(offset, 2); }
    std::uint32_t U32(std::uint64_t offset) const { return Get(offset, 4); }

    std::string Text(std::uint64_t offset) const {
        std::string text;
        for (;; ++offset) {
            const char c = static_cast<char>(Get(offset, 1));
            if (c == '\0')
                return text;
            text.push_back(c);
        }
    }

    // The file offset of a relative virtual address, through the section table.
    std::uint64_t OffsetOf(std::uint32_t rva) const {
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

    // Reads the headers; returns the data directory's file offset.
    std::uint64_t ReadHeaders() {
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
        return optional + 96;
    }

    std::uint32_t Directories() const { return m_nDirectories; }

private:
    std::uint32_t Get(std::uint64_t offset, unsigned size) const {
        if (offset + size > m_bytes.size())
            throw std::runtime_error("read past the end of the file");
        std::uint32_t v = 0;
        for (unsigned i = 0; i < size; ++i)
            v |= std::uint32_t(m_bytes[offset + i]) << (8 * i);
        return v;
    }

    const std::vector<std::uint8_t>& m_bytes;
    std::uint64_t m_sectionTable = 0;
    std::uint32_t m_nSections = 0;
    std::uint32_t m_nDirectories = 0;
};

// Walks one name table (import lookup table) of 32-bit thunks.
void ReadThunks(const PeFile& pe, const std::string& dll, std::uint32_t tableRva, bool delayLoaded,
                std::vector<ImportedFunction>& imports) {
    for (std::uint64_t entry = pe.OffsetOf(tableRva);; entry += 4) {
        const std::uint32_t thunk = pe.U32(entry);
        if (thunk == 0)
            return;
        ImportedFunction function;
        function.dll = dll;
        function.delayLoaded = delayLoaded;
        if (thunk & kOrdinalFlag)
            function.ordinal = static_cast<std::uint16_t>(thunk);
        else
            function.name = pe.Text(pe.OffsetOf(thunk) + 2); // after the hint
        imports.push_back(function);
    }
}

} // namespace

bool ReadImports(const std::vector<std::uint8_t>& file, std::vector<ImportedFunction>& imports,
                 std::string& error) {
    imports.clear();
    PeFile pe(file);
    try {
        const std::uint64_t directories = pe.ReadHeaders();
        if (pe.Directories() > kImportDirectory && pe.U32(directories + 8 * kImportDirectory) != 0) {
            // Descriptors of 20 bytes: lookup table, time stamp, chain, name, address table.
            for (std::uint64_t d = pe.OffsetOf(pe.U32(directories + 8 * kImportDirectory));; d += 20) {
                const std::uint32_t lookup = pe.U32(d), name = pe.U32(d + 12), address = pe.U32(d + 16);
                if (name == 0)
                    break;
                ReadThunks(pe, pe.Text(pe.OffsetOf(name)), lookup != 0 ? lookup : address, false, imports);
            }
        }
        if (pe.Directories() > kDelayImportDirectory &&
            pe.U32(directories + 8 * kDelayImportDirectory) != 0) {
            // Descriptors of 32 bytes: attributes, name, module handle, address table, name table, ...
            for (std::uint64_t d = pe.OffsetOf(pe.U32(directories + 8 * kDelayImportDirectory));; d += 32) {
                const std::uint32_t name = pe.U32(d + 4), names = pe.U32(d + 16);
                if (name == 0)
                    break;
                ReadThunks(pe, pe.Text(pe.OffsetOf(name)), names, true, imports);
            }
        }
    } catch (const std::runtime_error& failure) {
        error = failure.what();
        return false;
    }
    return true;
}
