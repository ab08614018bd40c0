#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device_classes.h"
#include "scenario.h"

// One device node: what the configuration manager and SetupAPI tell of it.
struct DeviceNode {
    std::wstring id;
    DWORD parent = 0; // the root's is 0
    InterfaceClass interfaceClass = InterfaceClass::kNone;
    std::wstring interfacePath;  // "\\?\...#{GUID}" for a node with an interface
    wchar_t letter = 0;          // the drive a volume, disk or CD-ROM node holds
    unsigned deviceNumber = 0;   // its storage device number
    std::optional<std::vector<std::uint8_t>> compatibleIds;      // the property's bytes; none: it has none
    std::optional<std::vector<std::wstring>> removalRelations;   // none: they cannot be read
};

// The device tree of the scenario's attached drives: the root, the volume
// manager, each disk's controller, and per drive its disk (or CD-ROM) and its
// volume. Nodes are named by their DEVINST, 1 and up.
class DeviceTree {
public:
    DeviceTree() = default;
    explicit DeviceTree(const Scenario& scenario);

    // Null for a DEVINST that is none of the tree's.
    const DeviceNode* Node(DWORD devInst) const;
    // The node with that ID, in any case; 0 for none.
    DWORD Find(std::wstring_view id) const;
    // The node whose interface has that path, in any case; 0 for none.
    DWORD FindInterface(std::wstring_view path) const;
    // The nodes that expose the interface, in drive order.
    std::vector<DWORD> WithInterface(InterfaceClass interfaceClass) const;

private:
    DWORD Add(DeviceNode node);
    // The node with that ID, added below the root when there is none yet.
    DWORD Controller(const std::wstring& id);

    std::vector<DeviceNode> m_nodes;
};
