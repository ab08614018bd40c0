// SetupAPI's device information sets over the machine's device tree. Every
// set is the machine's: under test the system has no device tree to offer.
#include <windows.h>
#include <setupapi.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "machine.h"
#include "replacements.h"
#include "text.h"

namespace {

// The records' sizes as a caller must give them: packed to bytes in a 32-bit
// process, to 8 bytes (a pointer-sized Reserved) in a 64-bit one.
constexpr bool kIs64Bit = sizeof(void*) == 8;
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) == (kIs64Bit ? 8 : 6) &&
                  sizeof(SP_DEVINFO_DATA) == (kIs64Bit ? 32 : 28) &&
                  sizeof(SP_DEVICE_INTERFACE_DATA) == (kIs64Bit ? 32 : 28),
              "SetupAPI records have the sizes of this process's architecture");
constexpr DWORD kDetailHeaderBytes = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);

// Why a set cannot be used; NO_ERROR with `found` set when it can.
DWORD FindSet(Machine& machine, HDEVINFO handle, DeviceInfoSet*& found) {
    found = machine.DeviceSets().Find(handle);
    return found && !found->stale ? NO_ERROR : ERROR_INVALID_HANDLE;
}

std::string SetName(Machine& machine, HDEVINFO handle) {
    const DeviceInfoSet* set = machine.DeviceSets().Find(handle);
    return set ? set->Name() : "devinfo:" + Hex(reinterpret_cast<ULONG_PTR>(handle));
}

bool IsMember(const DeviceInfoSet& set, DWORD devInst) {
    return std::find(set.members.begin(), set.members.end(), devInst) != set.members.end();
}

// The node an interface record of the set names, or null.
const DeviceNode* InterfaceNode(Machine& machine, const DeviceInfoSet& set, const SP_DEVICE_INTERFACE_DATA& data) {
    const DWORD devInst = static_cast<DWORD>(data.Reserved);
    return IsMember(set, devInst) ? machine.Tree().Node(devInst) : nullptr;
}

std::string ClassName(const GUID* guid) {
    if (!guid)
        return "(none)";
    const DeviceClassInfo* info = FindDeviceClass(*guid);
    return info ? std::string(info->name) : Narrow(GuidText(*guid).c_str());
}

DWORD MakeSet(Machine& machine, const GUID* guid, PCWSTR enumerator, DWORD flags, HDEVINFO& handle) {
    if (!guid && !(flags & DIGCF_ALLCLASSES))
        return ERROR_INVALID_PARAMETER;
    if (machine.Faults().Fails(Request::kGetClassDevs))
        return ERROR_NOT_ENOUGH_MEMORY;
    DeviceInfoSet set;
    // Only the interfaces of the tree's classes have devices; any other set is empty.
    const DeviceClassInfo* info = guid ? FindDeviceClass(*guid) : nullptr;
    if (info && (flags & DIGCF_DEVICEINTERFACE) && !enumerator) {
        set.interfaceClass = info->interfaceClass;
        set.members = machine.Tree().WithInterface(info->interfaceClass);
    }
    handle = machine.DeviceSets().Open(set);
    return handle ? NO_ERROR : ERROR_NO_SYSTEM_RESOURCES;
}

DWORD EnumInterface(Machine& machine, HDEVINFO handle, const GUID* guid, DWORD index,
                    PSP_DEVICE_INTERFACE_DATA data) {
    DeviceInfoSet* set = nullptr;
    if (const DWORD error = FindSet(machine, handle, set))
        return error;
    if (!guid || !data)
        return ERROR_INVALID_PARAMETER;
    if (data->cbSize != sizeof *data)
        return ERROR_INVALID_USER_BUFFER;
    if (machine.Faults().Fails(Request::kEnumInterfaces))
        return ERROR_NOT_ENOUGH_MEMORY;
    const DeviceClassInfo* info = FindDeviceClass(*guid);
    if (!info || info->interfaceClass != set->interfaceClass || index >= set->members.size())
        return ERROR_NO_MORE_ITEMS;
    data->InterfaceClassGuid = *guid;
    data->Flags = SPINT_ACTIVE;
    data->Reserved = set->members[index];
    return NO_ERROR;
}

void FillDeviceInfo(const DeviceNode& node, DWORD devInst, SP_DEVINFO_DATA& info) {
    info.ClassGuid = DeviceClassOf(node.interfaceClass).setupClass;
    info.DevInst = devInst;
    info.Reserved = devInst;
}

DWORD InterfaceDetail(Machine& machine, HDEVINFO handle, const SP_DEVICE_INTERFACE_DATA* data,
                      PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD size, PDWORD required,
                      PSP_DEVINFO_DATA info, std::string& path) {
    DeviceInfoSet* set = nullptr;
    if (const DWORD error = FindSet(machine, handle, set))
        return error;
    if (!data)
        return ERROR_INVALID_PARAMETER;
    if (data->cbSize != sizeof *data)
        return ERROR_INVALID_USER_BUFFER;
    const DeviceNode* node = InterfaceNode(machine, *set, *data);
    if (!node)
        return ERROR_INVALID_PARAMETER;
    path = Narrow(node->interfacePath.c_str());
    if ((detail && detail->cbSize != sizeof *detail) || (!detail && size != 0) ||
        (info && info->cbSize != sizeof *info))
        return ERROR_INVALID_USER_BUFFER;
    if (machine.Faults().Fails(Request::kInterfaceDetail))
        return ERROR_NOT_ENOUGH_MEMORY;
    const DWORD needed = kDetailHeaderBytes + static_cast<DWORD>((node->interfacePath.size() + 1) * sizeof(wchar_t));
    if (required)
        *required = needed;
    if (size < needed)
        return ERROR_INSUFFICIENT_BUFFER;
    std::memcpy(detail->DevicePath, node->interfacePath.c_str(), needed - kDetailHeaderBytes);
    if (info)
        FillDeviceInfo(*node, static_cast<DWORD>(data->Reserved), *info);
    return NO_ERROR;
}

DWORD InstanceId(Machine& machine, HDEVINFO handle, const SP_DEVINFO_DATA* info, PWSTR buffer, DWORD size,
                 PDWORD required, std::string& id) {
    DeviceInfoSet* set = nullptr;
    if (const DWORD error = FindSet(machine, handle, set))
        return error;
    if (!info)
        return ERROR_INVALID_PARAMETER;
    if (info->cbSize != sizeof *info || (!buffer && size != 0))
        return ERROR_INVALID_USER_BUFFER;
    const DeviceNode* node = IsMember(*set, info->DevInst) ? machine.Tree().Node(info->DevInst) : nullptr;
    if (!node)
        return ERROR_INVALID_PARAMETER;
    id = Narrow(node->id.c_str());
    if (machine.Faults().Fails(Request::kInstanceId))
        return ERROR_NOT_ENOUGH_MEMORY;
    const DWORD needed = static_cast<DWORD>(node->id.size() + 1);
    if (required)
        *required = needed;
    if (size < needed)
        return ERROR_INSUFFICIENT_BUFFER;
    std::memcpy(buffer, node->id.c_str(), needed * sizeof(wchar_t));
    return NO_ERROR;
}

} // namespace

HDEVINFO WINAPI SimSetupDiGetClassDevsW(const GUID* guid, PCWSTR enumerator, HWND, DWORD flags) {
    return Serve(HDEVINFO(INVALID_HANDLE_VALUE), [&](Machine& machine, DWORD& error) {
        HDEVINFO handle = INVALID_HANDLE_VALUE;
        error = MakeSet(machine, guid, enumerator, flags, handle);
        std::string line = "SetupDiGetClassDevsW " + ClassName(guid) + " flags=" + Hex(flags);
        if (enumerator)
            line += " enumerator=" + Narrow(enumerator);
        machine.Log().Add(line, error == NO_ERROR);
        return error == NO_ERROR ? handle : HDEVINFO(INVALID_HANDLE_VALUE);
    });
}

BOOL WINAPI SimSetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA, const GUID* guid, DWORD index,
                                           PSP_DEVICE_INTERFACE_DATA data) {
    return Serve(FALSE, [&](Machine& machine, DWORD& error) {
        error = EnumInterface(machine, set, guid, index, data);
        machine.Log().Add("SetupDiEnumDeviceInterfaces " + SetName(machine, set) + " " + ClassName(guid) +
                              " index=" + std::to_string(index),
                          error == NO_ERROR);
        return error == NO_ERROR ? TRUE : FALSE;
    });
}

BOOL WINAPI SimSetupDiGetDeviceInterfaceDetailW(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA data,
                                                PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD size,
                                                PDWORD required, PSP_DEVINFO_DATA info) {
    return Serve(FALSE, [&](Machine& machine, DWORD& error) {
        std::string path = "(none)";
        error = InterfaceDetail(machine, set, data, detail, size, required, info, path);
        machine.Log().Add("SetupDiGetDeviceInterfaceDetailW " + SetName(machine, set) + " " + path +
                              " size=" + std::to_string(size),
                          error == NO_ERROR);
        return error == NO_ERROR ? TRUE : FALSE;
    });
}

BOOL WINAPI SimSetupDiGetDeviceInstanceIdW(HDEVINFO set, PSP_DEVINFO_DATA info, PWSTR buffer, DWORD size,
                                           PDWORD required) {
    return Serve(FALSE, [&](Machine& machine, DWORD& error) {
        std::string id = "(none)";
        error = InstanceId(machine, set, info, buffer, size, required, id);
        machine.Log().Add("SetupDiGetDeviceInstanceIdW " + SetName(machine, set) + " " + id +
                              " size=" + std::to_string(size),
                          error == NO_ERROR);
        return error == NO_ERROR ? TRUE : FALSE;
    });
}

BOOL WINAPI SimSetupDiDestroyDeviceInfoList(HDEVINFO set) {
    return Serve(FALSE, [&](Machine& machine, DWORD& error) {
        const std::string name = SetName(machine, set);
        if (!machine.DeviceSets().Close(set))
            error = ERROR_INVALID_HANDLE;
        machine.Log().Add("SetupDiDestroyDeviceInfoList " + name, error == NO_ERROR);
        return error == NO_ERROR ? TRUE : FALSE;
    });
}
