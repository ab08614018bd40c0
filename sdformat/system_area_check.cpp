#include "system_area_check.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "build_sd_format.h"
#include "cli_error.h"
#include "format_drive.h"
#include "sector.h"
#include "system_area_stream.h"

void VerifySystemArea(SDDrive& drive, const FormatPlan& plan, std::uint32_t serial, const std::string& path) {
    // With the same card and serial the builder renders the same system area again.
    FixedSerial fixed(serial);
    const std::unique_ptr<BuildSDFormat> builder = CreateSDFormatBuilder(plan.card, &fixed, plan.sdxc);
    builder->Build();
    SystemAreaStream area(*builder, kFormatChunkSectors);
    const std::uint32_t n = builder->GetLayout().ImageSectors();

    std::vector<std::uint8_t> chunk(std::size_t(kFormatChunkSectors) * kSectorBytes);
    for (std::uint32_t p = 0; p < n; p += kFormatChunkSectors) {
        const std::uint32_t count = std::min(n - p, kFormatChunkSectors);
        drive.ReadSectors(chunk.data(), p, count);
        const std::uint8_t* expected = area.Sectors(p, count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = std::size_t(i) * kSectorBytes;
            if (std::memcmp(chunk.data() + at, expected + at, kSectorBytes) != 0)
                throw Failure(path + ": sector " + std::to_string(p + i) +
                              " reads back different from what was written");
        }
    }
}
