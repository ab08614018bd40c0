#pragma once

#include <windows.h>

#include <string>

// The device interface classes the device tree's nodes expose, with the setup
// class of the devices behind them.
enum class InterfaceClass { kNone, kVolume, kDisk, kCdRom };

struct DeviceClassInfo {
    InterfaceClass interfaceClass;
    const char* name; // as the log names it
    GUID interfaceGuid;
    GUID setupClass;
};

// Null for an interface class the machine has no devices of.
const DeviceClassInfo* FindDeviceClass(const GUID& interfaceGuid);
const DeviceClassInfo& DeviceClassOf(InterfaceClass interfaceClass);

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in lower case, as interface paths spell it.
std::wstring GuidText(const GUID& guid);
