#pragma once

#include <cstdint>
#include <optional>

#include "error_object.h"

// Locations of the errors image files, block devices and their drive throw.
enum : std::int32_t {
    kLocImageOpen = 1001,
    kLocImageRead = 1003,
    kLocImageWrite = 1004,
    kLocImageCreate = 1005,
    kLocImageNotRegular = 1006,
    kLocImageLocked = 1007,
    kLocImageLock = 1008,
    kLocImageReplaced = 1009,
    kLocImageQuery = 1010,
    kLocImageResize = 1011,
    kLocImageFlush = 1012,
    kLocDeviceOpen = 1101,
    kLocDeviceBusy = 1102,
    kLocDeviceReplaced = 1103,
    kLocDeviceQuery = 1104,
    kLocDeviceRead = 1105,
    kLocDeviceWrite = 1106,
    kLocDeviceFlush = 1107,
    kLocDeviceDropBuffers = 1108,
};

// A failure of an image file or a block device, with the system's reason
// and, for a transfer, the sector it stopped in.
class MediumError : public ErrorObject {
public:
    MediumError(std::int32_t location, int systemError, std::optional<std::uint32_t> sector = std::nullopt)
        : ErrorObject(kOriginCore, location, IsOpening(location) ? kErrOpenDevice : kErrGeneral),
          m_nSystemError(systemError), m_sector(sector) {}

    // The errno of the failed call; 0 when a transfer stopped short without one.
    int SystemError() const { return m_nSystemError; }
    std::optional<std::uint32_t> Sector() const { return m_sector; }

private:
    static bool IsOpening(std::int32_t location) {
        return location == kLocImageOpen || location == kLocImageCreate || location == kLocDeviceOpen ||
               location == kLocDeviceBusy;
    }

    int m_nSystemError;
    std::optional<std::uint32_t> m_sector;
};
