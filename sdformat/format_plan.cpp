#include "format_plan.h"

#include <cstdint>
#include <memory>

#include "build_sd_format.h"
#include "card_geometry.h"
#include "cli_error.h"
#include "image_contents.h"
#include "sector.h"

namespace {

// The sectors --sectors asks for, or those of the image as it is.
std::uint32_t CardSectors(const FormatOptions& options, std::uint64_t bytes) {
    if (options.sectors)
        return *options.sectors;
    const std::uint64_t sectors = bytes / kSectorBytes;
    if (bytes % kSectorBytes != 0 || sectors > UINT32_MAX)
        throw Failure(options.imagePath + ": size of " + std::to_string(bytes) + " bytes is " +
                      (bytes % kSectorBytes != 0 ? "not a whole number of 512-byte sectors"
                                                 : "more than 4294967295 sectors"));
    if (sectors == 0)
        throw Failure(options.imagePath + ": image is empty");
    return static_cast<std::uint32_t>(sectors);
}

// A card counts its user and protected sectors in 32 bits.
void RequireCapacityInRange(const FormatOptions& options, std::uint32_t userSectors) {
    if (std::uint64_t(userSectors) + options.protectedSectors > UINT32_MAX)
        throw Failure(options.imagePath + ": --protected " + std::to_string(options.protectedSectors) +
                      " with " + std::to_string(userSectors) +
                      " user sectors makes a card of more than 4294967295 sectors");
}

CardGeometry DefaultGeometry(std::uint32_t totalSectors, std::uint32_t protectedSectors) {
    if (totalSectors <= kMaxFat16CardSectors)
        return GeometryForCapacity(totalSectors, protectedSectors);
    return Fat32Geometry(totalSectors);
}

} // namespace

FormatPlan PlanFormat(const FormatOptions& options, const ImageState& image) {
    RequireCardImage(options.imagePath, image.firstSector.data(), options.force);
    FormatPlan plan;
    SDCardInfo& card = plan.card;
    card.totalSectors = CardSectors(options, image.bytes);
    RequireCapacityInRange(options, card.totalSectors);
    card.protectedSectors = options.protectedSectors;
    card.bytesPerSector = kSectorBytes;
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
