#pragma once

#include <windows.h>
#include <setupapi.h>
#include <cfgmgr32.h>

#include <algorithm>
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
    // Asks the record's size, then reads it: none when either call fails or
    // the record is larger than maxBytes.
    static std::optional<InterfaceDetail> Query(const DeviceInterfaceSet& set, SP_DEVICE_INTERFACE_DATA& data,
                                                DWORD maxBytes = MAXDWORD);

    const wchar_t* DevicePath() const;
    DEVINST Device() const { return m_device.DevInst; }
    // A copy of the device's record, for the SetupAPI calls that take one.
    SP_DEVINFO_DATA DeviceData() const { return m_device; }

private:
    InterfaceDetail() = default;

    // Reads the record of detailBytes bytes (as the size query gave it).
    static std::optional<InterfaceDetail> Read(const DeviceInterfaceSet& set, SP_DEVICE_INTERFACE_DATA& data,
                                               DWORD detailBytes);

    std::vector<std::uint8_t> m_record;
    SP_DEVINFO_DATA m_device = {};
};

// A list or ID as the configuration manager writes it: the system may fill
// all Chars() characters, and two terminators that it never writes follow
// them, so that a stored list lacking its own still ends within the buffer.
// Walks over it are bounded by Chars(); each read starts from a cleared buffer.
class DeviceText {
public:
    explicit DeviceText(std::size_t chars) : m_chars(chars), m_text(chars + kGuardChars, L'\0') {}

    wchar_t* Data() { return m_text.data(); }
    const wchar_t* Data() const { return m_text.data(); }
    std::size_t Chars() const { return m_chars; }
    void Clear() { std::fill(m_text.begin(), m_text.end(), L'\0'); }

private:
    static constexpr std::size_t kGuardChars = 2;

    std::size_t m_chars;
    std::vector<wchar_t> m_text;
};

// The buffers of the device tree's texts, in characters.
constexpr std::size_t kCompatibleIdChars = 256; // 512 bytes
constexpr std::size_t kDeviceIdChars = 200;     // the system's longest device ID
constexpr std::size_t kRemovalRelationChars = 10240;

// A device's compatible IDs; false, and the list empty, when they cannot be read.
bool ReadCompatibleIds(DEVINST device, DeviceText& list);

// A device's instance ID; false when it cannot be read.
bool ReadDeviceId(DEVINST device, DeviceText& id);

// The instance IDs of the devices removed with the one of deviceId; false
// when they cannot be read.
bool ReadRemovalRelations(const wchar_t* deviceId, DeviceText& list);

} // namespace SdManager
