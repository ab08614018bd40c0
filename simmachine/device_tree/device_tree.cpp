#include "device_tree.h"

#include <cwctype>

#include "attachment.h"
#include "text.h"

namespace {

constexpr wchar_t kRootId[] = L"HTREE\\ROOT\\0";
constexpr wchar_t kVolumeManagerId[] = L"ROOT\\VOLMGR\\0000";
constexpr DWORD kRoot = 1;

// "\\?\" and the ID, its backslashes as '#', then '#' and the interface class, in lower case.
std::wstring InterfacePath(const std::wstring& id, InterfaceClass interfaceClass) {
    std::wstring path = L"\\\\?\\";
    for (wchar_t c : id)
        path += c == L'\\' ? L'#' : static_cast<wchar_t>(std::towlower(c));
    return path + L"#" + GuidText(DeviceClassOf(interfaceClass).interfaceGuid);
}

DeviceNode MakeNode(const std::wstring& id, DWORD parent, InterfaceClass interfaceClass = InterfaceClass::kNone) {
    DeviceNode node;
    node.id = id;
    node.parent = parent;
    node.interfaceClass = interfaceClass;
    if (interfaceClass != InterfaceClass::kNone)
        node.interfacePath = InterfacePath(id, interfaceClass);
    return node;
}

std::vector<std::wstring> Resolved(const std::vector<std::wstring>& relations, const std::wstring& volumeId) {
    std::vector<std::wstring> ids;
    for (const std::wstring& relation : relations)
        ids.push_back(relation == L"volume" ? volumeId : relation);
    return ids;
}

} // namespace

DeviceTree::DeviceTree(const Scenario& scenario) {
    Add(MakeNode(kRootId, 0));
    const DWORD volumeManager = Add(MakeNode(kVolumeManagerId, kRoot));
    for (const auto& [letter, drive] : scenario.drives) {
        if (!drive.attachment)
            continue;
        const DriveAttachment& attachment = *drive.attachment;
        const AttachmentInfo& info = AttachmentOf(attachment.kind);
        if (info.diskClass == InterfaceClass::kNone)
            continue;
        std::wstring controller = info.controllerId;
        if (info.controllerNumbered)
            controller += std::to_wstring(attachment.device);
        const std::wstring volumeId = VolumeIdOf(attachment);
        DeviceNode disk = MakeNode(attachment.diskId, Controller(controller), info.diskClass);
        disk.letter = letter;
        disk.deviceNumber = drive.disk;
        disk.compatibleIds = attachment.compatibleIds;
        if (attachment.removalRelations)
            disk.removalRelations = Resolved(*attachment.removalRelations, volumeId);
        const DWORD diskNode = Add(disk);
        if (!info.hasVolume)
            continue;
        const DWORD volumeParent = attachment.volumeBelowDisk ? diskNode : volumeManager;
        DeviceNode volume = MakeNode(volumeId, volumeParent, InterfaceClass::kVolume);
        volume.letter = letter;
        volume.deviceNumber = drive.disk;
        volume.removalRelations.emplace();
        Add(volume);
    }
}

const DeviceNode* DeviceTree::Node(DWORD devInst) const {
    return devInst >= 1 && devInst <= m_nodes.size() ? &m_nodes[devInst - 1] : nullptr;
}

DWORD DeviceTree::Find(std::wstring_view id) const {
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        if (EqualsNoCase(m_nodes[i].id, id))
            return static_cast<DWORD>(i + 1);
    return 0;
}

DWORD DeviceTree::FindInterface(std::wstring_view path) const {
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        if (!m_nodes[i].interfacePath.empty() && EqualsNoCase(m_nodes[i].interfacePath, path))
            return static_cast<DWORD>(i + 1);
    return 0;
}

std::vector<DWORD> DeviceTree::WithInterface(InterfaceClass interfaceClass) const {
    std::vector<DWORD> found;
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        if (interfaceClass != InterfaceClass::kNone && m_nodes[i].interfaceClass == interfaceClass)
            found.push_back(static_cast<DWORD>(i + 1));
    return found;
}

DWORD DeviceTree::Add(DeviceNode node) {
    m_nodes.push_back(std::move(node));
    return static_cast<DWORD>(m_nodes.size());
}

DWORD DeviceTree::Controller(const std::wstring& id) {
    const DWORD found = Find(id);
    return found ? found : Add(MakeNode(id, kRoot));
}
