#include "sd_ctrl_dev_io_ctrl.h"

#include <winioctl.h>

#include <cstddef>
#include <cstdio>
#include <utility>

#include "dd_results.h"
#include "open_device.h"

static_assert(IOCTL_STORAGE_GET_DEVICE_NUMBER == 0x2D1080, "storage device number request");
static_assert(IOCTL_STORAGE_QUERY_PROPERTY == 0x2D1400, "storage property request");
static_assert(sizeof(STORAGE_DEVICE_NUMBER) == 12, "device type, device number, partition number");
static_assert(sizeof(STORAGE_PROPERTY_QUERY) == 12, "property, query type, one parameter byte");
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType) == 28, "bus type of the device descriptor");
static_assert(BusTypeSd == 12, "SD bus");

namespace {

// Room for the device descriptor with all its strings.
constexpr DWORD kDeviceDescriptorBytes = 4096;

} // namespace

std::int32_t CSDCtrl_DevIoCtrl::Execute(SDCommand& command) {
    if (!m_volume.IsValid())
        return DD_ERR_IO;
    // The driver answers into the same buffer it reads the command from, header
    // included: the data moves as the record was built, whatever comes back.
    const SDDataTransfer transfer = command.Transfer();
    command.LoadCallerData(transfer);
    const DWORD bytes = transfer.DeviceBytes();
    DWORD returned = 0;
    if (!::DeviceIoControl(m_volume.Get(), kIoctlSffdiskDeviceCommand, command.DeviceBuffer(), bytes,
                           command.DeviceBuffer(), bytes, &returned, nullptr))
        return DD_ERR_IO;
    command.StoreCallerData(transfer);
    return DD_SUCCESS;
}

bool CSDCtrl_DevIoCtrl::Open(const DriveVolume& volume) {
    if (m_volume.IsValid())
        return false;
    UniqueHandle volumeHandle = OpenDevice(volume.volumeName);
    if (!volumeHandle.IsValid())
        return false;

    STORAGE_DEVICE_NUMBER number = {};
    DWORD returned = 0;
    if (!::DeviceIoControl(volumeHandle.Get(), IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number,
                           sizeof number, &returned, nullptr))
        return false;

    char physicalPath[32];
    std::snprintf(physicalPath, sizeof physicalPath, "\\\\.\\PhysicalDrive%lu", number.DeviceNumber);
    UniqueHandle physicalDrive = OpenDevice(physicalPath);
    if (!physicalDrive.IsValid())
        return false;

    m_volume = std::move(volumeHandle);
    m_physicalDrive = std::move(physicalDrive);
    return true;
}

bool CSDCtrl_DevIoCtrl::Close() {
    if (!m_volume.IsValid() || !m_physicalDrive.IsValid())
        return false;
    m_volume.Reset();
    m_physicalDrive.Reset();
    return true;
}

bool CSDCtrl_DevIoCtrl::IsSDBus() const {
    STORAGE_PROPERTY_QUERY query = {};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    alignas(STORAGE_DEVICE_DESCRIPTOR) std::uint8_t answer[kDeviceDescriptorBytes] = {};
    DWORD returned = 0;
    if (!::DeviceIoControl(m_physicalDrive.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, answer,
                           sizeof answer, &returned, nullptr) ||
        returned == 0)
        return false;
    return reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(answer)->BusType == BusTypeSd;
}
