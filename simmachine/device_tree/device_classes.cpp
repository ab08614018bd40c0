#include "device_classes.h"

#include <cwchar>

namespace {

constexpr DeviceClassInfo kClasses[] = {
    {InterfaceClass::kVolume,
     "volume",
     {0x53F5630D, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}},
     {0x71A27CDD, 0x812A, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0xEF, 0xFB}}},
    {InterfaceClass::kDisk,
     "disk",
     {0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}},
     {0x4D36E967, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}}},
    {InterfaceClass::kCdRom,
     "cdrom",
     {0x53F56308, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}},
     {0x4D36E965, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}}},
};

// Nodes without an interface: the roots and the controllers.
constexpr DeviceClassInfo kNoClass = {InterfaceClass::kNone, "none", {}, {}};

} // namespace

const DeviceClassInfo* FindDeviceClass(const GUID& interfaceGuid) {
    for (const DeviceClassInfo& info : kClasses)
        if (::IsEqualGUID(info.interfaceGuid, interfaceGuid))
            return &info;
    return nullptr;
}

const DeviceClassInfo& DeviceClassOf(InterfaceClass interfaceClass) {
    for (const DeviceClassInfo& info : kClasses)
        if (info.interfaceClass == interfaceClass)
            return info;
    return kNoClass;
}

std::wstring GuidText(const GUID& guid) {
    wchar_t text[40];
    const auto byte = [&guid](int i) { return static_cast<unsigned>(guid.Data4[i]); };
    std::swprintf(text, 40, L"{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  static_cast<unsigned long>(guid.Data1), static_cast<unsigned>(guid.Data2),
                  static_cast<unsigned>(guid.Data3), byte(0), byte(1), byte(2), byte(3), byte(4), byte(5), byte(6),
                  byte(7));
    return text;
}
