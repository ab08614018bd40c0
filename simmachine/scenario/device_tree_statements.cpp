#include "device_tree_statements.h"

#include "attachment.h"
#include "text.h"

namespace {

// The most bytes a raw compatible-ID list may have.
constexpr std::uint32_t kMaxRawListBytes = 65536;

// The LUNs a USB storage device may have.
constexpr unsigned kMaxLun = 7;

// "drive L attach KIND [usbstor-sd] [lun K]", once per drive: usbstor-sd for
// card readers, lun for USB storage whose first LUN is disk N - K.
bool ParseAttach(const ScenarioLine& line, DriveDescription& drive) {
    const AttachmentInfo* info = line.Size() >= 4 ? FindAttachment(line[3]) : nullptr;
    if (!info || drive.attachment)
        return false;
    std::size_t next = 4;
    const bool usbstorSd = line.Is(next, "usbstor-sd") && info->kind == Attachment::kCardReader;
    if (usbstorSd)
        ++next;
    unsigned lun = 0;
    if (line.Is(next, "lun")) {
        if (!info->usbLun || next + 1 >= line.Size() || !ParseNumber(line[next + 1], lun, kMaxLun) ||
            lun >= drive.disk)
            return false;
        next += 2;
    }
    if (line.Size() != next)
        return false;
    drive.attachment = DefaultAttachment(*info, drive.disk, usbstorSd, lun);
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
bool ParseRawList(const ScenarioLine& line, DriveAttachment& attachment) {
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
    attachment.compatibleIds = list;
    return true;
}

// "drive L compatible-ids [ID...]"; no IDs: the disk has none.
bool ParseCompatibleIds(const ScenarioLine& line, DriveAttachment& attachment) {
    if (line.Is(3, "raw"))
        return ParseRawList(line, attachment);
    if (line.Size() == 3) {
        attachment.compatibleIds.reset();
        return true;
    }
    std::vector<std::wstring> ids(line.Size() - 3);
    for (std::size_t i = 3; i < line.Size(); ++i)
        if (!ParseId(line[i], kMaxDeviceIdLength, ids[i - 3]))
            return false;
    attachment.compatibleIds = MultiStringBytes(ids);
    return true;
}

// "drive L removal-relations [ID|volume...] | unreadable"
bool ParseRemovalRelations(const ScenarioLine& line, DriveAttachment& attachment) {
    if (line.Size() == 4 && line[3] == "unreadable") {
        attachment.removalRelations.reset();
        return true;
    }
    std::vector<std::wstring> ids(line.Size() - 3);
    for (std::size_t i = 3; i < line.Size(); ++i)
        if (line[i] == "unreadable" || !ParseId(line[i], kMaxDeviceIdLength, ids[i - 3]))
            return false;
    attachment.removalRelations = ids;
    return true;
}

} // namespace

bool ParseDeviceTreeStatement(const ScenarioLine& line, DriveDescription& drive) {
    if (line.Is(2, "attach"))
        return ParseAttach(line, drive);
    // The rest change the nodes of an attached drive; a network drive has none.
    if (!drive.attachment)
        return false;
    DriveAttachment& attachment = *drive.attachment;
    const AttachmentInfo& info = AttachmentOf(attachment.kind);
    if (info.diskClass == InterfaceClass::kNone)
        return false;
    if (line.Is(2, "disk-id") && line.Size() == 4)
        return ParseId(line[3], kMaxDiskIdLength, attachment.diskId);
    if (line.Is(2, "compatible-ids"))
        return ParseCompatibleIds(line, attachment);
    if (line.Is(2, "removal-relations"))
        return ParseRemovalRelations(line, attachment);
    if (!info.hasVolume)
        return false;
    if (line.Is(2, "volume-id") && line.Size() == 4)
        return ParseId(line[3], kMaxDeviceIdLength, attachment.volumeId);
    if (line.Is(2, "volume-parent") && line.Size() == 4 && (line[3] == "disk" || line[3] == "volmgr")) {
        attachment.volumeBelowDisk = line[3] == "disk";
        return true;
    }
    return false;
}
