#pragma once

#include "drive_volume.h"

// Tells which drive letters hold an SD card.
class IDrvCheck {
public:
    // Fills in the volume name of the volume's drive; false, with the name
    // emptied, when the drive has no volume.
    virtual bool GetVolumeName(DriveVolume& volume) = 0;
    // Whether the named volume is an SD card on the SD bus that answers.
    virtual bool IsSDDevice(const DriveVolume& volume) = 0;

protected:
    ~IDrvCheck() = default;
};
