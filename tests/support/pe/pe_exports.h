#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The export table of a Windows DLL: the name it gives itself and the names it
// exports functions by, in the table's order.
struct PeExports {
    std::string dllName;
    std::vector<std::string> names;
    std::uint32_t functionCount = 0; // exported by name or by number alone
};

// Reads the export table of a 32-bit PE file held in memory. False, with the
// reason, when the bytes are no such file, it has no export table or the table
// runs outside it.
bool ReadExports(const std::vector<std::uint8_t>& file, PeExports& exports, std::string& error);
