#include "drv_check_dev_io_ctrl.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>

#include "card_identity.h"
#include "dd_results.h"
#include "open_device.h"
#include "send_sd_command.h"

static_assert(IOCTL_DISK_IS_WRITABLE == 0x70024, "write-protect query");

namespace {

// Opens a controller for one operation and closes it on every way out.
class OpenedControl {
public:
    OpenedControl(CSDCtrl_DevIoCtrl& control, const DriveVolume& volume)
        : m_control(control), m_open(control.Open(volume)) {}
    OpenedControl(const OpenedControl&) = delete;
    OpenedControl& operator=(const OpenedControl&) = delete;
    ~OpenedControl() {
        if (m_open)
            m_control.Close();
    }
    explicit operator bool() const { return m_open; }

private:
    CSDCtrl_DevIoCtrl& m_control;
    const bool m_open;
};

} // namespace

bool CDrvCheck_DevIoCtrl::GetVolumeName(DriveVolume& volume) {
    if (!IsVolumeDrive(volume.driveNumber))
        return false;
    const char mountPoint[] = {static_cast<char>('a' + volume.driveNumber - 1), ':', '\\', '\0'};
    char name[kVolumeNameBytes] = {};
    if (!::GetVolumeNameForVolumeMountPointA(mountPoint, name, kVolumeNameBytes - 1)) {
        volume.volumeName[0] = '\0';
        return false;
    }
    // The volume is opened by its name without the closing backslash.
    const std::size_t length = std::strlen(name);
    if (length > 0 && name[length - 1] == '\\')
        name[length - 1] = '\0';
    std::memcpy(volume.volumeName, name, kVolumeNameBytes);
    return true;
}

bool CDrvCheck_DevIoCtrl::IsSDDevice(const DriveVolume& volume) {
    if (!IsVolumeDrive(volume.driveNumber) || volume.volumeName[0] == '\0')
        return false;
    const OpenedControl opened(m_control, volume);
    // A card reader on another bus holds no SD bus device, even with a card in it.
    if (!opened || !m_control.IsSDBus())
        return false;
    // Only a card answers SEND_SCR; its bytes are not needed.
    return SendSDCommand(m_control, kSendScr, nullptr) == DD_SUCCESS;
}

bool CDrvCheck_DevIoCtrl::IsWritable(DriveVolume& volume, bool& writable) {
    if (!GetVolumeName(volume) || !IsSDDevice(volume))
        return false;
    const UniqueHandle device = OpenDevice(volume.volumeName);
    if (!device.IsValid())
        return false;
    DWORD returned = 0;
    // Only a refusal for write protection says so; any other failure tells nothing.
    writable = ::DeviceIoControl(device.Get(), IOCTL_DISK_IS_WRITABLE, nullptr, 0, nullptr, 0, &returned,
                                 nullptr) ||
               ::GetLastError() != ERROR_WRITE_PROTECT;
    return true;
}

bool CDrvCheck_DevIoCtrl::IsHighCapacity(const DriveVolume& volume, bool& highCapacity) {
    const OpenedControl opened(m_control, volume);
    if (!opened)
        return false;
    std::uint8_t csd[kCsdBytes] = {};
    if (SendSDCommand(m_control, kSendCsd, csd) != DD_SUCCESS)
        return false;
    highCapacity = ReadCsdStructure(csd) == kCsdVersion2;
    return true;
}
