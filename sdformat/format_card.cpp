#include "format_card.h"

#include "format_drive.h"
#include "interruptible_drive.h"
#include "recording_serial.h"
#include "stop_signals.h"

std::uint32_t FormatCard(SDDrive& drive, const FormatOptions& options, const FormatPlan& plan,
                         FormatProgress* progress) {
    InterruptibleDrive stoppable(drive, StopSignal);
    FixedSerial fixed(options.serial.value_or(0));
    TimeSeededSerial timed;
    RecordingSerial serial(options.serial ? static_cast<VolumeSerialSource&>(fixed) : timed);
    FormatDrive(stoppable, options.full, progress, &serial, plan.sdxc);
    return serial.Last().value();
}
