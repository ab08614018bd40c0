#include "pe_imports.h"

#include <stdexcept>

#include "pe_file.h"

namespace {

// Walks one name table (import lookup table), of 32-bit thunks in a PE32
// file and 64-bit ones in a PE32+ file. A thunk's top bit marks an import by
// ordinal, whose number is its low 16 bits; otherwise its low 31 bits are the
// address of the hint and name.
void ReadThunks(const PeFile& pe, const std::string& dll, std::uint32_t tableRva, bool delayLoaded,
                std::vector<ImportedFunction>& imports) {
    const unsigned thunkBytes = pe.IsPe32Plus() ? 8 : 4;
    for (std::uint64_t entry = pe.OffsetOf(tableRva);; entry += thunkBytes) {
        const std::uint32_t low = pe.U32(entry);
        const std::uint32_t high = pe.IsPe32Plus() ? pe.U32(entry + 4) : 0;
        if (low == 0 && high == 0)
            return;
        ImportedFunction function;
        function.dll = dll;
        function.delayLoaded = delayLoaded;
        if ((pe.IsPe32Plus() ? high : low) & 0x80000000u)
            function.ordinal = static_cast<std::uint16_t>(low);
        else
            function.name = pe.Text(pe.OffsetOf(low & 0x7FFFFFFFu) + 2); // after the hint
        imports.push_back(function);
    }
}

} // namespace

bool ReadImports(const std::vector<std::uint8_t>& file, std::vector<ImportedFunction>& imports,
                 std::string& error) {
    imports.clear();
    try {
        const PeFile pe(file);
        if (const std::uint32_t table = pe.DirectoryAddress(PeFile::kImportDirectory)) {
            // Descriptors of 20 bytes: lookup table, time stamp, chain, name, address table.
            for (std::uint64_t d = pe.OffsetOf(table);; d += 20) {
                const std::uint32_t lookup = pe.U32(d), name = pe.U32(d + 12), address = pe.U32(d + 16);
                if (name == 0)
                    break;
                ReadThunks(pe, pe.Text(pe.OffsetOf(name)), lookup != 0 ? lookup : address, false, imports);
            }
        }
        if (const std::uint32_t table = pe.DirectoryAddress(PeFile::kDelayImportDirectory)) {
            // Descriptors of 32 bytes: attributes, name, module handle, address table, name table, ...
            for (std::uint64_t d = pe.OffsetOf(table);; d += 32) {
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
