#include "image_dump.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "sector.h"

namespace {

constexpr std::size_t kRowBytes = 16;
constexpr const char* kSizeKey = "image-sectors:";

struct Region {
    std::uint32_t first; // sector
    std::string name;
};

std::vector<Region> ExFatRegionsOf(const SDFormatLayout& l) {
    const std::uint32_t volume = l.partitionStart;
    const std::uint32_t heap = l.DataStart();
    return {
        {0, "partition table, then the gap before the partition"},
        {volume, "main boot region: boot sector, 8 extended boot sectors, OEM parameters, reserved, checksum"},
        {volume + 12, "backup boot region"},
        {volume + 24, "up to the FAT"},
        {volume + l.reservedSectors, "FAT"},
        {heap, "cluster 2: the allocation bitmap"},
        {heap + l.sectorsPerCluster, "cluster 3: the up-case table"},
        {heap + 2 * l.sectorsPerCluster, "cluster 4: the root directory"},
    };
}

// Where each part of the system area starts, so that a reader finds it in the dump.
std::vector<Region> RegionsOf(const SDFormatLayout& l) {
    if (l.fileSystem == FileSystem::kExFat)
        return ExFatRegionsOf(l);
    const std::uint32_t fat1 = l.partitionStart + l.reservedSectors;
    const std::uint32_t fat2 = fat1 + l.sectorsPerFat;
    const std::uint32_t root = fat2 + l.sectorsPerFat;
    std::vector<Region> regions{
        {0, "partition table, then the gap before the partition"},
        {l.partitionStart, l.reservedSectors == 1
                               ? "boot sector"
                               : "reserved sectors: boot sector, FSInfo, spare, backed up 6 sectors on"},
        {fat1, "FAT 1"},
        {fat2, "FAT 2"},
    };
    if (root < l.DataStart())
        regions.push_back({root, "root directory"});
    if (l.DataStart() < l.ImageSectors())
        regions.push_back({l.DataStart(), "first data cluster: the root directory"});
    return regions;
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[96];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace

std::string DumpImage(const ImageBytes& image, const SDFormatLayout& layout,
                      const std::vector<std::string>& comments) {
    std::ostringstream out;
    for (const std::string& comment : comments)
        out << "# " << comment << '\n';
    out << "# Only rows that are not all zero are listed; every other byte is zero.\n"
        << kSizeKey << ' ' << image.size() / kSectorBytes << '\n';
    const std::vector<Region> regions = RegionsOf(layout);
    std::size_t nextRegion = 0;
    for (std::size_t at = 0; at < image.size(); at += kRowBytes) {
        const std::uint32_t sector = static_cast<std::uint32_t>(at / kSectorBytes);
        for (; nextRegion < regions.size() && regions[nextRegion].first <= sector; ++nextRegion) {
            const std::uint32_t last = nextRegion + 1 < regions.size()
                                           ? regions[nextRegion + 1].first - 1
                                           : static_cast<std::uint32_t>(image.size() / kSectorBytes - 1);
            out << "# " << regions[nextRegion].name
                << Format(": sectors %u to %u\n", regions[nextRegion].first, last);
        }
        const auto row = image.begin() + static_cast<std::ptrdiff_t>(at);
        if (std::all_of(row, row + kRowBytes, [](std::uint8_t b) { return b == 0; }))
            continue;
        out << Format("%6u+%03x:", sector, static_cast<unsigned>(at % kSectorBytes));
        for (std::size_t i = 0; i < kRowBytes; ++i)
            out << Format(" %02x", static_cast<unsigned>(row[static_cast<std::ptrdiff_t>(i)]));
        out << '\n';
    }
    return out.str();
}

std::optional<ImageBytes> ParseImageDump(const std::string& text) {
    std::istringstream in(text);
    std::optional<ImageBytes> image;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        if (!image) {
            std::string key;
            std::size_t sectors = 0;
            if (!(fields >> key >> sectors) || key != kSizeKey)
                return std::nullopt;
            image.emplace(sectors * kSectorBytes);
            continue;
        }
        unsigned sector = 0, offset = 0;
        char plus = 0, colon = 0;
        if (!(fields >> std::dec >> sector >> plus >> std::hex >> offset >> colon) || plus != '+' ||
            colon != ':' || offset % kRowBytes != 0 || offset >= kSectorBytes)
            return std::nullopt;
        const std::size_t at = std::size_t(sector) * kSectorBytes + offset;
        if (at + kRowBytes > image->size())
            return std::nullopt;
        for (std::size_t i = 0; i < kRowBytes; ++i) {
            unsigned byte = 0;
            if (!(fields >> std::hex >> byte) || byte > 0xFF)
                return std::nullopt;
            (*image)[at + i] = static_cast<std::uint8_t>(byte);
        }
    }
    return image;
}
