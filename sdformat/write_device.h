#pragma once

#include <cstdint>

#include "block_device.h"
#include "format_options.h"
#include "format_plan.h"
#include "format_progress.h"

// What a device format did besides writing.
struct DeviceWrite {
    std::uint32_t serial;
    // 0 when the kernel read the new partition table, else its reason not to.
    int rereadError;
};

// Formats an opened device, already checked against the planned card; then
// flushes it, drops the kernel's buffers of it, asks the kernel to read the
// new partition table and reads the system area back from the medium.
// Throws CliError, Interrupted, and ErrorObject for what the device, the
// drive or the core refuse.
DeviceWrite WriteDevice(BlockDevice& device, const FormatOptions& options, const FormatPlan& plan,
                        FormatProgress* progress);
