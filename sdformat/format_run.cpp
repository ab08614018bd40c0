#include "format_run.h"

#include "cli_error.h"
#include "format_drive.h"
#include "image_file_drive.h"
#include "image_sizing.h"
#include "recording_serial.h"
#include "terminal_progress.h"

std::uint32_t RunFormat(const FormatOptions& options, const FormatPlan& plan) {
    if (options.sectors)
        SizeImage(options.imagePath, *options.sectors);

    const SDCardInfo& card = plan.card;
    ImageFileDrive drive(options.imagePath, card.heads, card.sectorsPerTrack, card.protectedSectors);
    if (drive.Lock() != 0)
        throw Failure(options.imagePath + ": image is locked by another formatter");
    // The layout shown must be the one written.
    if (drive.CardInfo()->totalSectors != card.totalSectors)
        throw Failure(options.imagePath + ": image changed size while being opened");

    FixedSerial fixed(options.serial.value_or(0));
    TimeSeededSerial timed;
    RecordingSerial serial(options.serial ? static_cast<VolumeSerialSource&>(fixed) : timed);
    {
        TerminalProgress progress;
        FormatDrive(drive, options.full, &progress, &serial);
    }
    drive.Unlock();
    return serial.Last().value_or(0);
}
