#include "device_run.h"

#include <sys/sysmacros.h>

#include <optional>
#include <string>

#include "block_device.h"
#include "cli_error.h"
#include "device_card.h"
#include "device_error.h"
#include "disk_guard.h"
#include "format_plan.h"
#include "interruption.h"
#include "layout_report.h"
#include "terminal_progress.h"
#include "write_device.h"

namespace {

std::string DeviceNumber(dev_t device) {
    return std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

// The device opened is the one checked, and still holds the same card.
void RequireCheckedDevice(const std::string& path, const BlockDevice& opened, dev_t checked,
                          const DeviceCard& card) {
    if (opened.Number() != checked)
        throw Failure(path + ": became another device while it was being opened");
    if (opened.IsReadOnly())
        throw Failure(path + ": is read-only");
    const std::uint64_t bytes = opened.Bytes();
    if (bytes != card.bytes)
        throw Failure(path + ": holds " + std::to_string(bytes) + " bytes, not the " +
                      std::to_string(card.bytes) + " sysfs gave; was the card changed?");
}

} // namespace

void RunDeviceFormat(const FormatOptions& options, dev_t device) {
    const std::string& path = options.imagePath;
    if (options.sectors)
        throw UsageError("--sectors resizes image files; " + path + " is a block device of its own size");
    BlockDeviceFacts disk;
    DeviceCard card;
    try {
        // Always the system's own sysfs and procfs: no caller may point the checks elsewhere.
        disk = RequireFormattableDisk(LiveSystemRoots(), DeviceNumber(device), options.force);
        card = ReadDeviceCard(disk);
    } catch (const DeviceError& error) {
        throw Failure(path + ": " + error.what());
    }
    const FormatPlan plan = PlanFormat(options, card);
    DeviceReport report{DescribeDisk(disk), std::nullopt};
    if (options.dryRun) {
        WriteReport(RunReport{plan, options.full, std::nullopt, &report}, options.json);
        return;
    }

    BlockDevice opened(path);
    RequireCheckedDevice(path, opened, device, card);
    DeviceWrite written{};
    try {
        TerminalProgress progress;
        written = WriteDevice(opened, options, plan, &progress);
    } catch (...) {
        RethrowDescribingInterruption(path, false);
    }
    report.rereadError = written.rereadError;
    WriteReport(RunReport{plan, options.full, written.serial, &report}, options.json);
}
