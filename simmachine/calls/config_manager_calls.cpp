// The configuration manager's view of the machine's device tree: parents,
// IDs, compatible IDs and removal relations. Every node is the machine's.
#include <windows.h>
#include <cfgmgr32.h>

#include <cstring>

#include "machine.h"
#include "replacements.h"
#include "text.h"

namespace {

// "ID", or the number of a node the tree does not have.
std::string NodeName(Machine& machine, DEVINST devInst) {
    const DeviceNode* node = machine.Tree().Node(devInst);
    return node ? Narrow(node->id.c_str()) : "devinst=" + std::to_string(devInst);
}

// Runs one call with the machine held and logs it; out of memory answers CR_OUT_OF_MEMORY.
template <typename Body>
CONFIGRET ServeConfig(Body body) {
    return WithMachine(CONFIGRET(CR_OUT_OF_MEMORY), [&](Machine& machine) {
        std::string line;
        const CONFIGRET result = body(machine, line);
        machine.Log().Add(line, result == CR_SUCCESS);
        return result;
    });
}

// What a call on one node checks after its pointers, in the system's order:
// no flags, a node of the tree, then the scenario's failures for the request.
CONFIGRET FindNode(Machine& machine, DEVINST devInst, ULONG flags, Request request, const DeviceNode*& node) {
    node = machine.Tree().Node(devInst);
    if (flags != 0)
        return CR_INVALID_FLAG;
    if (!node)
        return CR_INVALID_DEVNODE;
    return machine.Faults().Fails(request) ? CR_FAILURE : CR_SUCCESS;
}

CONFIGRET Parent(Machine& machine, PDEVINST parent, DEVINST devInst, ULONG flags) {
    if (!parent)
        return CR_INVALID_POINTER;
    *parent = 0;
    const DeviceNode* node = nullptr;
    if (const CONFIGRET found = FindNode(machine, devInst, flags, Request::kGetParent, node); found != CR_SUCCESS)
        return found;
    if (node->parent == 0)
        return CR_NO_SUCH_DEVNODE;
    *parent = node->parent;
    return CR_SUCCESS;
}

CONFIGRET Property(Machine& machine, DEVINST devInst, ULONG property, PULONG type, PVOID buffer, PULONG length,
                   ULONG flags) {
    if (!length || (!buffer && *length != 0))
        return CR_INVALID_POINTER;
    const DeviceNode* node = nullptr;
    if (const CONFIGRET found = FindNode(machine, devInst, flags, Request::kDevNodeProperty, node); found != CR_SUCCESS)
        return found;
    // The compatible IDs are the one property the tree holds.
    if (property != CM_DRP_COMPATIBLEIDS || !node->compatibleIds)
        return CR_NO_SUCH_VALUE;
    const std::vector<std::uint8_t>& bytes = *node->compatibleIds;
    const ULONG given = *length;
    *length = static_cast<ULONG>(bytes.size());
    if (type)
        *type = REG_MULTI_SZ;
    if (given < bytes.size())
        return CR_BUFFER_SMALL;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return CR_SUCCESS;
}

CONFIGRET DeviceId(Machine& machine, DEVINST devInst, PWCHAR buffer, ULONG length, ULONG flags) {
    if (!buffer)
        return CR_INVALID_POINTER;
    const DeviceNode* node = nullptr;
    if (const CONFIGRET found = FindNode(machine, devInst, flags, Request::kGetDeviceId, node); found != CR_SUCCESS)
        return found;
    if (length <= node->id.size())
        return CR_BUFFER_SMALL;
    std::memcpy(buffer, node->id.c_str(), (node->id.size() + 1) * sizeof(wchar_t));
    return CR_SUCCESS;
}

// Only the removal relations of one device are listed.
CONFIGRET DeviceIdList(Machine& machine, PCWSTR filter, PWCHAR buffer, ULONG length, ULONG flags) {
    if (!buffer || length == 0 || !filter)
        return CR_INVALID_POINTER;
    if (flags != CM_GETIDLIST_FILTER_REMOVALRELATIONS)
        return CR_INVALID_FLAG;
    const DeviceNode* node = machine.Tree().Node(machine.Tree().Find(filter));
    if (!node)
        return CR_NO_SUCH_DEVNODE;
    if (machine.Faults().Fails(Request::kGetDeviceIdList) || !node->removalRelations)
        return CR_FAILURE;
    std::wstring list;
    for (const std::wstring& id : *node->removalRelations)
        list += id + L'\0';
    list += L'\0';
    if (length < list.size())
        return CR_BUFFER_SMALL;
    std::memcpy(buffer, list.data(), list.size() * sizeof(wchar_t));
    return CR_SUCCESS;
}

} // namespace

CONFIGRET WINAPI SimCM_Get_Parent(PDEVINST parent, DEVINST devInst, ULONG flags) {
    return ServeConfig([&](Machine& machine, std::string& line) {
        line = "CM_Get_Parent " + NodeName(machine, devInst);
        return Parent(machine, parent, devInst, flags);
    });
}

CONFIGRET WINAPI SimCM_Get_DevNode_Registry_PropertyW(DEVINST devInst, ULONG property, PULONG type, PVOID buffer,
                                                      PULONG length, ULONG flags) {
    return ServeConfig([&](Machine& machine, std::string& line) {
        line = "CM_Get_DevNode_Registry_PropertyW " + NodeName(machine, devInst) +
               " property=" + std::to_string(property) +
               " length=" + (length ? std::to_string(*length) : std::string("(none)"));
        return Property(machine, devInst, property, type, buffer, length, flags);
    });
}

CONFIGRET WINAPI SimCM_Get_Device_IDW(DEVINST devInst, PWCHAR buffer, ULONG length, ULONG flags) {
    return ServeConfig([&](Machine& machine, std::string& line) {
        line = "CM_Get_Device_IDW " + NodeName(machine, devInst) + " length=" + std::to_string(length);
        return DeviceId(machine, devInst, buffer, length, flags);
    });
}

CONFIGRET WINAPI SimCM_Get_Device_ID_ListW(PCWSTR filter, PWCHAR buffer, ULONG length, ULONG flags) {
    return ServeConfig([&](Machine& machine, std::string& line) {
        line = "CM_Get_Device_ID_ListW " + (filter ? Narrow(filter) : std::string("(none)")) + " flags=" + Hex(flags) +
               " length=" + std::to_string(length);
        return DeviceIdList(machine, filter, buffer, length, flags);
    });
}
