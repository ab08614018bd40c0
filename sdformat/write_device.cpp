#include "write_device.h"

#include "format_card.h"
#include "medium_drive.h"
#include "system_area_check.h"

DeviceWrite WriteDevice(BlockDevice& device, const FormatOptions& options, const FormatPlan& plan,
                        FormatProgress* progress) {
    MediumDrive drive(device, plan.card);
    const std::uint32_t serial = FormatCard(drive, options, plan, progress);
    device.Flush();
    device.DropBuffers();
    const int rereadError = device.RereadPartitions();
    VerifySystemArea(drive, plan, serial, options.imagePath);
    return {serial, rereadError};
}
