#include "image_contents.h"

#include <algorithm>

#include "cli_error.h"
#include "sector.h"
#include "system_area_fields.h"
#include "volume_identity.h"

namespace {

bool IsBlank(const std::uint8_t* sector) {
    return std::all_of(sector, sector + kSectorBytes, [](std::uint8_t b) { return b == 0; });
}

// Every status byte says active or inactive, and at least one entry has a type.
bool IsPartitionTable(const std::uint8_t* sector) {
    if (!HasBootSignature(sector))
        return false;
    bool used = false;
    for (std::size_t i = 0; i < Mbr::kPartitionEntries; ++i) {
        const std::uint8_t* entry = sector + Mbr::PartitionEntry(i);
        const std::uint32_t status = GetField(entry, Mbr::kBootIndicator);
        if (status != Mbr::kInactive && status != Mbr::kActive)
            return false;
        used = used || GetField(entry, Mbr::kSystemId) != 0;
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
