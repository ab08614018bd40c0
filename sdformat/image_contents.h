#pragma once

#include <cstdint>
#include <string>

// Refuses, with a CliError that says what was found, an image whose first
// sector is neither all zero, a partition table nor a FAT boot sector: such
// a file holds something else, which a format would destroy. force lets it pass.
void RequireCardImage(const std::string& path, const std::uint8_t* firstSector, bool force);
