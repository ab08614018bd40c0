#include "pe_exports.h"

#include <stdexcept>

#include "pe_file.h"

bool ReadExports(const std::vector<std::uint8_t>& file, PeExports& exports, std::string& error) {
    exports = {};
    try {
        const PeFile pe(file);
        const std::uint32_t table = pe.DirectoryAddress(PeFile::kExportDirectory);
        if (table == 0)
            throw std::runtime_error("no export table");
        // The directory: flags, time stamp, version, name, ordinal base, counts of
        // functions and names, then the function, name and ordinal tables.
        const std::uint64_t directory = pe.OffsetOf(table);
        exports.dllName = pe.Text(pe.OffsetOf(pe.U32(directory + 12)));
        exports.functionCount = pe.U32(directory + 20);
        const std::uint32_t nNames = pe.U32(directory + 24), names = pe.U32(directory + 32);
        for (std::uint32_t i = 0; i < nNames; ++i)
            exports.names.push_back(pe.Text(pe.OffsetOf(pe.U32(pe.OffsetOf(names) + 4ull * i))));
    } catch (const std::runtime_error& failure) {
        error = failure.what();
        return false;
    }
    return true;
}
