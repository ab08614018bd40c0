#include "device_interfaces.h"

#include <cstddef>

namespace SdManager {

namespace {

// SetupAPI insists that each record's size field holds the record's size in
// the caller's architecture: a 32-bit process packs the records to bytes, a
// 64-bit one to 8 bytes, which pads the detail record's one path character
// and widens Reserved.
constexpr bool kIs64Bit = sizeof(void*) == 8;
static_assert(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) == 4, "detail record: the path after its size");
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) == (kIs64Bit ? 8 : 6), "detail record");
static_assert(offsetof(SP_DEVINFO_DATA, ClassGuid) == 4 && offsetof(SP_DEVINFO_DATA, DevInst) == 20 &&
                  offsetof(SP_DEVINFO_DATA, Reserved) == 24,
              "device record");
static_assert(sizeof(SP_DEVINFO_DATA) == (kIs64Bit ? 32 : 28), "device record");
static_assert(offsetof(SP_DEVICE_INTERFACE_DATA, InterfaceClassGuid) == 4 &&
                  offsetof(SP_DEVICE_INTERFACE_DATA, Flags) == 20 && offsetof(SP_DEVICE_INTERFACE_DATA, Reserved) == 24,
              "interface record");
static_assert(sizeof(SP_DEVICE_INTERFACE_DATA) == (kIs64Bit ? 32 : 28), "interface record");

// The size of an interface's detail record as the system reports it: the
// query fails by design, with ERROR_INSUFFICIENT_BUFFER; any other error gives nothing.
std::optional<DWORD> QueryDetailBytes(const DeviceInterfaceSet& set, SP_DEVICE_INTERFACE_DATA& data) {
    DWORD bytes = 0;
    if (::SetupDiGetDeviceInterfaceDetailW(set.Get(), &data, nullptr, 0, &bytes, nullptr) ||
        ::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return std::nullopt;
    return bytes;
}

} // namespace

DeviceInterfaceSet::DeviceInterfaceSet(const GUID& interfaceClass)
    : m_class(interfaceClass),
      m_set(::SetupDiGetClassDevsW(&m_class, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)) {}

DeviceInterfaceSet::~DeviceInterfaceSet() {
    if (IsValid())
        ::SetupDiDestroyDeviceInfoList(m_set);
}

bool DeviceInterfaceSet::Interface(DWORD index, SP_DEVICE_INTERFACE_DATA& data) const {
    data = {};
    data.cbSize = sizeof data;
    return ::SetupDiEnumDeviceInterfaces(m_set, nullptr, &m_class, index, &data) != FALSE;
}


std::optional<InterfaceDetail> InterfaceDetail::Read(const DeviceInterfaceSet& set, SP_DEVICE_INTERFACE_DATA& data,
                                                     DWORD detailBytes) {
    // The record's size field counts its fixed part, not the path.
    constexpr DWORD kRecordBytes = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (detailBytes < kRecordBytes)
        return std::nullopt;
    InterfaceDetail detail;
    detail.m_record.assign(detailBytes, 0);
    auto* record = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(detail.m_record.data());
    record->cbSize = kRecordBytes;
    detail.m_device.cbSize = sizeof detail.m_device;
    if (!::SetupDiGetDeviceInterfaceDetailW(set.Get(), &data, record, detailBytes, nullptr, &detail.m_device))
        return std::nullopt;
    // The path ends within the record even if the system wrote none.
    detail.m_record[detailBytes - 2] = 0;
    detail.m_record[detailBytes - 1] = 0;
    return detail;
}

std::optional<InterfaceDetail> InterfaceDetail::Query(const DeviceInterfaceSet& set, SP_DEVICE_INTERFACE_DATA& data,
                                                      DWORD maxBytes) {
    const std::optional<DWORD> detailBytes = QueryDetailBytes(set, data);
    if (!detailBytes || *detailBytes > maxBytes)
        return std::nullopt;
    return Read(set, data, *detailBytes);
}

const wchar_t* InterfaceDetail::DevicePath() const {
    return reinterpret_cast<const SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(m_record.data())->DevicePath;
}

bool ReadCompatibleIds(DEVINST device, DeviceText& list) {
    list.Clear();
    ULONG bytes = static_cast<ULONG>(list.Chars() * sizeof(wchar_t));
    const CONFIGRET read =
        ::CM_Get_DevNode_Registry_PropertyW(device, CM_DRP_COMPATIBLEIDS, nullptr, list.Data(), &bytes, 0);
    if (read != CR_SUCCESS)
        list.Clear();
    return read == CR_SUCCESS;
}

bool ReadDeviceId(DEVINST device, DeviceText& id) {
    id.Clear();
    return ::CM_Get_Device_IDW(device, id.Data(), static_cast<ULONG>(id.Chars()), 0) == CR_SUCCESS;
}

bool ReadRemovalRelations(const wchar_t* deviceId, DeviceText& list) {
    list.Clear();
    return ::CM_Get_Device_ID_ListW(deviceId, list.Data(), static_cast<ULONG>(list.Chars()),
                                    CM_GETIDLIST_FILTER_REMOVALRELATIONS) == CR_SUCCESS;
}

} // namespace SdManager
