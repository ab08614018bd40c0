#include "image_contents.h"

#include <algorithm>

#include "cli_error.h"
#include "sector.h"
#include "volume_identity.h"

namespace {

constexpr std::size_t kPartitionEntries = 0x1BE;
constexpr std::size_t kPartitionEntryBytes = 16;
constexpr std::size_t kPartitionCount = 4;

bool IsBlank(const std::uint8_t* sector) {
    return std::all_of(sector, sector + kSectorBytes, [](std::uint8_t b) { return b == 0; });
}

// Every status byte says active or inactive, and at least one entry has a type.
bool IsPartitionTable(const std::uint8_t* sector) {
    if (!HasBootSignature(sector))
        return false;
    bool used = false;
    for (std::size_t i = 0; i < kPartitionCount; ++i) {
        const std::uint8_t* entry = sector + kPartitionEntries + i * kPartitionEntryBytes;
        if (entry[0] != 0x00 && entry[0] != 0x80)
            return false;
        used = used || entry[4] != 0;
    }
    return used;
}

} // namespace

void RequireCardImage(const std::string& path, const std::uint8_t* firstSector, bool force) {
    if (force || IsBlank(firstSector) || IsFatBootSector(firstSector) || IsPartitionTable(firstSector))
        return;
    const char* found = HasBootSignature(firstSector)
                            ? "has a boot signature but neither a valid partition table nor a FAT boot sector"
                            : "holds data that is neither a partition table nor a FAT boot sector";
    throw Failure(path + ": " + found + " (--force formats it anyway)");
}
