#include "exfat_checksum.h"

#include "exfat_fields.h"

std::uint32_t ExFatChecksum(const std::uint8_t* bytes, std::size_t count, std::uint32_t sum) {
    for (std::size_t i = 0; i < count; ++i)
        sum = ((sum << 31) | (sum >> 1)) + bytes[i];
    return sum;
}

std::uint32_t BootRegionChecksum(const std::uint8_t* region, std::size_t bytesPerSector) {
    using namespace ExFat::Boot;
    const std::size_t flags = kVolumeFlags.offset;
    const std::size_t percent = kPercentInUse.offset;
    std::uint32_t sum = ExFatChecksum(region, flags);
    sum = ExFatChecksum(region + flags + 2, percent - (flags + 2), sum);
    const std::size_t rest = percent + 1;
    return ExFatChecksum(region + rest, ExFat::kChecksumSector * bytesPerSector - rest, sum);
}
