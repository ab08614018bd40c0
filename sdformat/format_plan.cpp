#include "format_plan.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "build_sd_format.h"
#include "card_geometry.h"
#include "cli_error.h"
#include "image_file_drive.h"
#include "image_sector.h"

namespace {

// The sectors of the existing image, or of the one --sectors asks for.
std::uint32_t CardSectors(const FormatOptions& options) {
    struct stat st;
    if (::stat(options.imagePath.c_str(), &st) != 0) {
        if (errno == ENOENT && options.sectors)
            return *options.sectors;
        throw Failure(options.imagePath + ": " + std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode))
        throw Failure(options.imagePath + ": not a regular file");
    if (options.sectors)
        return *options.sectors;

    const std::uint64_t bytes = static_cast<std::uint64_t>(st.st_size);
    std::uint32_t sectors = 0;
    if (!ImageFileDrive::SectorsForSize(bytes, sectors))
        throw Failure(options.imagePath + ": size of " + std::to_string(bytes) + " bytes is " +
                      (bytes % kImageSectorBytes != 0 ? "not a whole number of 512-byte sectors"
                                                      : "more than 4294967295 sectors"));
    if (sectors == 0)
        throw Failure(options.imagePath + ": image is empty");
    return sectors;
}

CardGeometry DefaultGeometry(std::uint32_t totalSectors, std::uint32_t protectedSectors) {
    if (totalSectors <= kMaxFat16CardSectors)
        return GeometryForCapacity(totalSectors, protectedSectors);
    return Fat32Geometry(totalSectors);
}

} // namespace

FormatPlan PlanFormat(const FormatOptions& options) {
    FormatPlan plan;
    SDCardInfo& card = plan.card;
    card.totalSectors = CardSectors(options);
    card.protectedSectors = options.protectedSectors;
    card.bytesPerSector = kImageSectorBytes;
    const CardGeometry geometry = DefaultGeometry(card.totalSectors, card.protectedSectors);
    card.heads = options.heads.value_or(geometry.heads);
    card.sectorsPerTrack = options.sectorsPerTrack.value_or(geometry.sectorsPerTrack);

    const std::unique_ptr<BuildSDFormat> builder = CreateSDFormatBuilder(card);
    builder->CalcParameters();
    if (!builder->HasDataCluster())
        throw Failure(options.imagePath + ": a card of " + std::to_string(card.totalSectors) +
                      " sectors is too small for a file system");
    plan.layout = builder->GetLayout();
    return plan;
}
