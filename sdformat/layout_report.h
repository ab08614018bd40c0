#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "format_plan.h"

// What a run on a block device found and, once it has written, did.
struct DeviceReport {
    std::string kind; // what the device is: "an SD card on an SD host"
    // Unset on a dry run; 0 when the kernel read the new partition table,
    // else its reason not to.
    std::optional<int> rereadError;
};

// What one run did, for the output.
struct RunReport {
    const FormatPlan& plan;
    bool full;
    // Unset on a dry run, when nothing was written.
    std::optional<std::uint32_t> serial;
    // Null for an image file.
    const DeviceReport* device = nullptr;
};

// The layout as one JSON object on one line.
void PrintJson(std::ostream& out, const RunReport& report);

// A few lines for a person: file system, cluster size, partition, what was
// written and, for a device, what it is and whether the kernel re-read it.
void PrintSummary(std::ostream& out, const RunReport& report);

// The report on standard output, as JSON or as the summary. Throws CliError
// when it cannot be written.
void WriteReport(const RunReport& report, bool json);
