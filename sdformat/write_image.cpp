#include "write_image.h"

#include "cli_error.h"
#include "format_card.h"
#include "medium_drive.h"
#include "sector.h"
#include "system_area_check.h"

std::uint32_t WriteImage(ImageFile& file, const FormatOptions& options, const FormatPlan& plan,
                         FormatProgress* progress) {
    MediumDrive drive(file, plan.card);
    if (drive.Lock() != 0)
        throw Failure(options.imagePath + ": image is not open for writing");

    const std::uint32_t written = FormatCard(drive, options, plan, progress);
    file.Flush();
    // Another program that ignores the lock may have truncated or grown the file.
    const std::uint64_t cardBytes = std::uint64_t(plan.card.totalSectors) * kSectorBytes;
    const std::uint64_t bytes = file.Size();
    if (bytes != cardBytes)
        throw Failure(options.imagePath + ": image changed size during the format, from " +
                      std::to_string(cardBytes) + " to " + std::to_string(bytes) + " bytes");
    VerifySystemArea(drive, plan, written, options.imagePath);
    return written;
}
