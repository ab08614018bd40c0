#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One function a Windows binary imports, as its import tables name it.
struct ImportedFunction {
    std::string dll;
    std::string name;          // empty when imported by ordinal
    std::uint16_t ordinal = 0; // only when imported by ordinal
    bool delayLoaded = false;
};

// Reads the import and delay-import tables of a PE32 or PE32+ file held in memory.
// False, with the reason, when the bytes are no such file or a table runs
// outside it.
bool ReadImports(const std::vector<std::uint8_t>& file, std::vector<ImportedFunction>& imports,
                 std::string& error);
