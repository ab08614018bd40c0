#include "device_tree_statements.h"

#include "attachment.h"
#include "text.h"

namespace {

// The most bytes a raw compatible-ID list may have.
constexpr std::uint32_t kMaxRawListBytes = 65536;

// "drive L attach KIND [usbstor-sd]", once per drive.
bool ParseAttach(const ScenarioLine& line, DriveSpec& drive) {
    const AttachmentInfo* info = line.Size() >= 4 ? FindAttachment(line[3]) : nullptr;
    if (!info || drive.attachment)
        return false;
    const bool usbstorSd = line.Is(4, "usbstor-sd") && info->kind == Attachment::kCardReader;
    if (line.Size() != (usbstorSd ? 5u : 4u))
        return false;
    drive.attachment = DefaultAttachment(*info, drive.disk, usbstorSd);
    return true;
}

bool ParseId(const std::string& word, std::size_t maxLength, std::wstring& id) {
    const std::wstring text = Widen(word);
    if (text.empty() || text.size() > maxLength)
        return false;
    id = text;
    return true;
}

// "drive L compatible-ids raw HEX [times N]": the bytes repeated N times.
bool ParseRawList(const ScenarioLine& line, AttachmentSpec& spec) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t times = 1;
    if ((line.Size() != 5 && line.Size() != 7) || !ParseHexBytes(line[4], bytes))
        return false;
    if (line.Size() == 7 && (line[5] != "times" || !ParseNumber(line[6], times, kMaxRawListBytes) || times == 0))
        return false;
    if (bytes.size() * times > kMaxRawListBytes)
        return false;
    std::vector<std::uint8_t> list;
    for (std::uint32_t i = 0; i < times; ++i)
        list.insert(list.end(), bytes.begin(), bytes.end());
    spec.compatibleIds = list;
    return true;
}

// "drive L compatible-ids [ID...]"; no IDs: the disk has none.
bool ParseCompatibleIds(const ScenarioLine& line, AttachmentSpec& spec) {
    if (line.Is(3, "raw"))
        return ParseRawList(line, spec);
    if (line.Size() == 3) {
        spec.compatibleIds.reset();
        return true;
    }
    std::vector<std::wstring> ids(line.Size() - 3);
    for (std::size_t i = 3; i < line.Size(); ++i)
        if (!ParseId(line[i], kMaxDeviceIdLength, ids[i - 3]))
            return false;
    spec.compatibleIds = MultiStringBytes(ids);
    return true;
}

// "drive L removal-relations [ID|volume...] | unreadable"
bool ParseRemovalRelations(const ScenarioLine& line, AttachmentSpec& spec) {
    if (line.Size() == 4 && line[3] == "unreadable") {
        spec.removalRelations.reset();
        return true;
    }
    std::vector<std::wstring> ids(line.Size() - 3);
    for (std::size_t i = 3; i < line.Size(); ++i)
        if (line[i] == "unreadable" || !ParseId(line[i], kMaxDeviceIdLength, ids[i - 3]))
            return false;
    spec.removalRelations = ids;
    return true;
}

} // namespace

bool ParseDeviceTreeStatement(const ScenarioLine& line, DriveSpec& drive) {
    if (line.Is(2, "attach"))
        return ParseAttach(line, drive);
    // The rest change the nodes of an attached drive; a network drive has none.
    if (!drive.attachment)
        return false;
    AttachmentSpec& spec = *drive.attachment;
    const AttachmentInfo& info = AttachmentOf(spec.kind);
    if (info.diskClass == InterfaceClass::kNone)
        return false;
    if (line.Is(2, "disk-id") && line.Size() == 4)
        return ParseId(line[3], kMaxDiskIdLength, spec.diskId);
    if (line.Is(2, "compatible-ids"))
        return ParseCompatibleIds(line, spec);
    if (line.Is(2, "removal-relations"))
        return ParseRemovalRelations(line, spec);
    if (!info.hasVolume)
        return false;
    if (line.Is(2, "volume-id") && line.Size() == 4)
        return ParseId(line[3], kMaxDeviceIdLength, spec.volumeId);
    if (line.Is(2, "volume-parent") && line.Size() == 4 && (line[3] == "disk" || line[3] == "volmgr")) {
        spec.volumeBelowDisk = line[3] == "disk";
        return true;
    }
    return false;
}
