#include "format_plan.h"

#include <cstdint>
#include <memory>

#include "build_sd_format.h"
#include "card_geometry.h"
#include "cli_error.h"
#include "image_contents.h"
#include "sector.h"

namespace {

// The sectors --sectors asks for, or those of the medium as it is.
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
void RequireCapacityInRange(const FormatOptions& options, const SDCardInfo& card) {
    if (std::uint64_t(card.totalSectors) + card.protectedSectors <= UINT32_MAX)
        return;
    const std::string area = std::to_string(card.protectedSectors);
    throw Failure(options.imagePath + ": " +
                  (options.protectedSectors ? "--protected " + area : "a protected area of " + area + " sectors") +
                  " with " + std::to_string(card.totalSectors) +
                  " user sectors makes a card of more than 4294967295 sectors");
}

// What an SDXC card gets: exFAT unless --fat32 asks otherwise. A choice the
// card's size leaves no room for is refused.
SdxcFileSystem ChooseFileSystem(const FormatOptions& options, const SDCardInfo& card) {
    const std::string sectors = std::to_string(card.totalSectors);
    if (options.fileSystem == SdxcFileSystem::kExFat && card.totalSectors <= kMaxSdhcCardSectors)
        throw Failure(options.imagePath + ": --exfat: a card of " + sectors +
                      " sectors is no SDXC card; the SD rules give cards of up to " +
                      std::to_string(kMaxSdhcCardSectors) + " sectors FAT");
    if (options.fileSystem == SdxcFileSystem::kFat32 && card.totalSectors <= kMaxFat16CardSectors)
        throw Failure(options.imagePath + ": --fat32: a card of " + sectors +
                      " sectors gets FAT12 or FAT16; the SD rules give FAT32 only above " +
                      std::to_string(kMaxFat16CardSectors) + " sectors");
    return options.fileSystem.value_or(SdxcFileSystem::kExFat);
}

// The geometry a card reports where it reports one (cardGeometry), else that
// of its capacity class; FAT32 and exFAT layouts have a geometry of their own.
CardGeometry DefaultGeometry(const SDCardInfo& card, const std::optional<CardGeometry>& cardGeometry) {
    if (card.totalSectors > kMaxFat16CardSectors)
        return Fat32Geometry(card.totalSectors);
    return cardGeometry.value_or(GeometryForCapacity(card.totalSectors, card.protectedSectors));
}

// What the medium tells of the card: its size and what the card reports of itself.
FormatPlan PlanCard(const FormatOptions& options, std::uint64_t bytes, std::uint32_t reportedProtected,
                    const std::optional<CardGeometry>& reportedGeometry) {
    FormatPlan plan;
    SDCardInfo& card = plan.card;
    card.totalSectors = CardSectors(options, bytes);
    card.protectedSectors = options.protectedSectors.value_or(reportedProtected);
    RequireCapacityInRange(options, card);
    card.bytesPerSector = kSectorBytes;
    const CardGeometry geometry = DefaultGeometry(card, reportedGeometry);
    card.heads = options.heads.value_or(geometry.heads);
    card.sectorsPerTrack = options.sectorsPerTrack.value_or(geometry.sectorsPerTrack);
    plan.sdxc = ChooseFileSystem(options, card);

    const std::unique_ptr<BuildSDFormat> builder = CreateSDFormatBuilder(card, nullptr, plan.sdxc);
    builder->CalcParameters();
    if (!builder->HasDataCluster())
        throw Failure(options.imagePath + ": a card of " + std::to_string(card.totalSectors) +
                      " sectors is too small for a file system");
    plan.layout = builder->GetLayout();
    return plan;
}

} // namespace

FormatPlan PlanFormat(const FormatOptions& options, const ImageState& image) {
    RequireCardImage(options.imagePath, image.firstSector.data(), options.force);
    return PlanCard(options, image.bytes, 0, std::nullopt);
}

FormatPlan PlanFormat(const FormatOptions& options, const DeviceCard& device) {
    return PlanCard(options, device.bytes, device.protectedSectors, device.geometry);
}
