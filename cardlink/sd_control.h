#pragma once

#include <cstdint>

#include "drive_volume.h"
#include "sd_command.h"

// Carries SD commands to the card of one drive.
class ISDControl {
public:
    // Sends a record with its descriptor filled: DD_SUCCESS once the driver
    // has completed it, DD_ERR_IO otherwise; the card's response is not read.
    virtual std::int32_t Execute(SDCommand& command) = 0;
    // Opens the drive's devices; false, with nothing open, when that fails or
    // the controller is open already.
    virtual bool Open(const DriveVolume& volume) = 0;
    // False when the controller was not open.
    virtual bool Close() = 0;

protected:
    // Owners destroy a controller through its own type.
    ~ISDControl() = default;
};
