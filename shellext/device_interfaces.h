#pragma once

#include <windows.h>
#include <setupapi.h>
#include <cfgmgr32.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace SdManager {

// The present devices that expose one device interface class, on this machine.
class DeviceInterfaceSet {
public:
    explicit DeviceInterfaceSet(const GUID& interfaceClass);
    ~DeviceInterfaceSet();
    DeviceInterfaceSet(const DeviceInterfaceSet&) = delete;
    DeviceInterfaceSet& operator=(const DeviceInterfaceSet&) = delete;

    bool IsValid() const { return m_set != INVALID_HANDLE_VALUE; }
    HDEVINFO Get() const { return m_set; }

    // The interface at index; false once the enumeration ends.
    bool Interface(DWORD index, SP_DEVICE_INTERFACE_DATA& data) const;

private:
    GUID m_class;
    HDEVINFO m_set;
};

// One interface's detail record (its device path) and its device.
class InterfaceDetail {
public:
    // Reads the record of detailBytes bytes (as the size query gave it).
    static std::optional<InterfaceDetail> Read(const DeviceInterfaceSet& set, SP_DEVICE_INTERFACE_DATA& data,
                                               DWORD detailBytes);

    const wchar_t* DevicePath() const;
    DEVINST Device() const { return m_device.DevInst; }
    // A copy of the device's record, for the SetupAPI calls that take one.
    SP_DEVINFO_DATA DeviceData() const { return m_device; }

private:
    InterfaceDetail() = default;

    std::vector<std::uint8_t> m_record;
    SP_DEVINFO_DATA m_device = {};
};

// The size of an interface's detail record as the system reports it: the
// query fails by design, with ERROR_INSUFFICIENT_BUFFER; any other error gives nothing.
std::optional<DWORD> QueryDetailBytes(const DeviceInterfaceSet& set, SP_DEVICE_INTERFACE_DATA& data);

// A device's compatible IDs, always closed by two terminators within
// kCompatibleIdChars; false, and the list empty, when it cannot be read.
constexpr std::size_t kCompatibleIdChars = 256;
bool ReadCompatibleIds(DEVINST device, wchar_t (&list)[kCompatibleIdChars]);

// A device's instance ID, terminated within kDeviceIdChars; false when it
// cannot be read whole.
constexpr std::size_t kDeviceIdChars = 200;
bool ReadDeviceId(DEVINST device, wchar_t (&id)[kDeviceIdChars]);

// The instance IDs of the devices removed with the one of deviceId, closed by
// two terminators within the list's size; false when they cannot be read.
bool ReadRemovalRelations(const wchar_t* deviceId, std::vector<wchar_t>& list);

} // namespace SdManager
