#pragma once

#include "drv_check.h"
#include "sd_ctrl_dev_io_ctrl.h"

// Decides through the system's SD bus interface whether a drive holds an SD
// card and asks the card about itself. Its controller is open only inside one
// operation; every failure answers false.
class CDrvCheck_DevIoCtrl : public IDrvCheck {
public:
    bool GetVolumeName(DriveVolume& volume) override;
    bool IsSDDevice(const DriveVolume& volume) override;

    // Fills in the volume name and checks the drive again before it asks the
    // volume; writable is false only when the volume reports write protection.
    bool IsWritable(DriveVolume& volume, bool& writable);
    // highCapacity: the card's CSD structure is version 2.0.
    bool IsHighCapacity(const DriveVolume& volume, bool& highCapacity);

private:
    CSDCtrl_DevIoCtrl m_control;
};
