#include "attachment.h"

#include <cstring>

namespace {

const AttachmentInfo kAttachments[] = {
    {"sd-slot", Attachment::kSdSlot, DRIVE_REMOVABLE, InterfaceClass::kDisk, true,
     L"SD\\VID_03&OID_5344&PID_SD04G&REV_8.0\\5&3A1B2C&0&", L"", L"PCI\\CC_080501\\3&11583659&0&E0", false,
     {L"SD\\CLASS_STORAGE"}, true, false},
    {"card-reader", Attachment::kCardReader, DRIVE_REMOVABLE, InterfaceClass::kDisk, true,
     L"USBSTOR\\DISK&VEN_GENERIC&PROD_SD/MMC&REV_1.00\\0000000000", L"&0", L"USB\\VID_0000&PID_0001\\0000000000",
     true, {L"USBSTOR\\Disk", L"USBSTOR\\RAW", L"GenDisk"}, false, true},
    {"usb-stick", Attachment::kUsbStick, DRIVE_REMOVABLE, InterfaceClass::kDisk, true,
     L"USBSTOR\\DISK&VEN_GENERIC&PROD_FLASH_DISK&REV_8.07\\0000000000", L"&0", L"USB\\VID_0000&PID_0002\\0000000000",
     true, {L"USBSTOR\\Disk", L"USBSTOR\\RAW", L"GenDisk"}, false, true},
    {"fixed-disk", Attachment::kFixedDisk, DRIVE_FIXED, InterfaceClass::kDisk, true,
     L"IDE\\DISKGENERIC_HARD_DISK_______________________1.0_____\\5&2F9A3C1&0&0.", L".0",
     L"PCIIDE\\IDECHANNEL\\4&1F7E5A1&0&0", false, {L"GenDisk"}, false, false},
    {"cd-rom", Attachment::kCdRom, DRIVE_CDROM, InterfaceClass::kCdRom, false,
     L"IDE\\CDROMGENERIC_DVD-ROM_______________________1.00____\\5&2F9A3C1&0&1.", L".0",
     L"PCIIDE\\IDECHANNEL\\4&1F7E5A1&0&1", false, {L"GenCdRom"}, false, false},
    {"network", Attachment::kNetwork, DRIVE_REMOTE, InterfaceClass::kNone, false, L"", L"", L"", false, {}, false,
     false},
};

// Where a volume ID that follows from its disk's starts and ends.
constexpr wchar_t kVolumeIdStem[] = L"STORAGE\\VOLUME\\_??_";
constexpr wchar_t kVolumeIdTail[] = L"#{53F56307-B6BF-11D0-94F2-00A0C91EFB8B}";

} // namespace

const wchar_t kUsbstorSdId[] = L"USBSTOR\\SD";

const AttachmentInfo* FindAttachment(const std::string& name) {
    for (const AttachmentInfo& info : kAttachments)
        if (name == info.name)
            return &info;
    return nullptr;
}

const AttachmentInfo& AttachmentOf(Attachment kind) {
    for (const AttachmentInfo& info : kAttachments)
        if (info.kind == kind)
            return info;
    return kAttachments[0];
}

DriveAttachment DefaultAttachment(const AttachmentInfo& info, unsigned disk, bool usbstorSd) {
    DriveAttachment attachment;
    attachment.kind = info.kind;
    if (info.diskClass == InterfaceClass::kNone)
        return attachment;
    attachment.diskId = info.diskIdStem + std::to_wstring(disk) + info.diskIdTail;
    std::vector<std::wstring> ids(info.compatibleIds.begin(), info.compatibleIds.end());
    // Readers that mark their disks put the mark after the disk's own class.
    if (usbstorSd)
        ids.insert(ids.begin() + (ids.empty() ? 0 : 1), kUsbstorSdId);
    attachment.compatibleIds = MultiStringBytes(ids);
    attachment.volumeBelowDisk = info.volumeBelowDisk;
    attachment.removalRelations.emplace();
    if (info.volumeRemovable)
        attachment.removalRelations->push_back(L"volume");
    return attachment;
}

std::wstring VolumeIdOf(const DriveAttachment& attachment) {
    if (!attachment.volumeId.empty())
        return attachment.volumeId;
    std::wstring disk = attachment.diskId;
    for (wchar_t& c : disk)
        if (c == L'\\')
            c = L'#';
    return kVolumeIdStem + disk + kVolumeIdTail;
}

UINT DriveTypeOf(const DriveDescription& drive) {
    return drive.attachment ? AttachmentOf(drive.attachment->kind).driveType : DRIVE_REMOVABLE;
}

std::vector<std::uint8_t> MultiStringBytes(const std::vector<std::wstring>& entries) {
    std::wstring text;
    for (const std::wstring& entry : entries)
        text += entry + L'\0';
    text += L'\0';
    std::vector<std::uint8_t> bytes(text.size() * sizeof(wchar_t));
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}
