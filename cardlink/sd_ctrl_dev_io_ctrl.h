#pragma once

#include <windows.h>

#include "sd_control.h"
#include "unique_handle.h"

// The controller of one drive: its volume, through which SD commands reach the
// card, and the physical drive behind it, which the sector transfers use.
class CSDCtrl_DevIoCtrl : public ISDControl {
public:
    CSDCtrl_DevIoCtrl() = default;
    CSDCtrl_DevIoCtrl(const CSDCtrl_DevIoCtrl&) = delete;
    CSDCtrl_DevIoCtrl& operator=(const CSDCtrl_DevIoCtrl&) = delete;
    // Both devices are closed with the controller.
    ~CSDCtrl_DevIoCtrl() = default;

    std::int32_t Execute(SDCommand& command) override;
    bool Open(const DriveVolume& volume) override;
    bool Close() override;

    // Whether the open physical drive sits on the SD bus (not, say, on USB).
    bool IsSDBus() const;

    HANDLE Volume() const { return m_volume.Get(); }
    HANDLE PhysicalDrive() const { return m_physicalDrive.Get(); }

private:
    UniqueHandle m_volume;
    UniqueHandle m_physicalDrive;
};
