#include "device_interfaces.h"

#include <cstddef>

namespace SdManager {

namespace {

// Leaves room for two terminators at the end of a list of chars characters,
// which a stored list that lacks its own would not otherwise have.
ULONG ListReadChars(std::size_t chars) { return static_cast<ULONG>(chars - 2); }

void CloseList(wchar_t* list, std::size_t chars) {
    list[chars - 2] = L'\0';
    list[chars - 1] = L'\0';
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

std::optional<DWORD> QueryDetailBytes(const DeviceInterfaceSet& set, SP_DEVICE_INTERFACE_DATA& data) {
    DWORD bytes = 0;
    if (::SetupDiGetDeviceInterfaceDetailW(set.Get(), &data, nullptr, 0, &bytes, nullptr) ||
        ::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return std::nullopt;
    return bytes;
}

std::optional<InterfaceDetail> InterfaceDetail::Read(const DeviceInterfaceSet& set, SP_DEVICE_INTERFACE_DATA& data,
                                                     DWORD detailBytes) {
    // The record's size field counts its fixed part and one character, not the path.
    constexpr DWORD kFixedBytes = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) + sizeof(WCHAR);
    if (detailBytes < kFixedBytes)
        return std::nullopt;
    InterfaceDetail detail;
    detail.m_record.assign(detailBytes, 0);
    auto* record = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(detail.m_record.data());
    record->cbSize = kFixedBytes;
    detail.m_device.cbSize = sizeof detail.m_device;
    if (!::SetupDiGetDeviceInterfaceDetailW(set.Get(), &data, record, detailBytes, nullptr, &detail.m_device))
        return std::nullopt;
    // The path ends within the record even if the system wrote none.
    detail.m_record[detailBytes - 2] = 0;
    detail.m_record[detailBytes - 1] = 0;
    return detail;
}

const wchar_t* InterfaceDetail::DevicePath() const {
    return reinterpret_cast<const SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(m_record.data())->DevicePath;
}

bool ReadCompatibleIds(DEVINST device, wchar_t (&list)[kCompatibleIdChars]) {
    ULONG bytes = ListReadChars(kCompatibleIdChars) * sizeof(wchar_t);
    const CONFIGRET read = ::CM_Get_DevNode_Registry_PropertyW(device, CM_DRP_COMPATIBLEIDS, nullptr, list, &bytes, 0);
    CloseList(list, kCompatibleIdChars);
    if (read != CR_SUCCESS)
        list[0] = L'\0';
    return read == CR_SUCCESS;
}

bool ReadDeviceId(DEVINST device, wchar_t (&id)[kDeviceIdChars]) {
    const CONFIGRET read = ::CM_Get_Device_IDW(device, id, kDeviceIdChars - 1, 0);
    id[kDeviceIdChars - 1] = L'\0';
    return read == CR_SUCCESS;
}

bool ReadRemovalRelations(const wchar_t* deviceId, std::vector<wchar_t>& list) {
    const CONFIGRET read = ::CM_Get_Device_ID_ListW(deviceId, list.data(), ListReadChars(list.size()),
                                                    CM_GETIDLIST_FILTER_REMOVALRELATIONS);
    CloseList(list.data(), list.size());
    return read == CR_SUCCESS;
}

} // namespace SdManager
