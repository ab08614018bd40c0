#pragma once

#include <cstdint>
#include <vector>

// The up-case table an exFAT volume compares file names with, in the
// compressed form that the file system's definition recommends: every
// character's upper case, from U+0000 to U+FFFF, where long runs of
// characters that are their own upper case stand as 0xFFFF and the run's
// length. 5,836 bytes.
std::vector<std::uint8_t> CompressedUpcaseTable();
