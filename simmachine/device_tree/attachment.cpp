#include "attachment.h"

#include <cstring>

namespace {

const AttachmentInfo kAttachments[] = {
    {"sd-slot", Attachment::kSdSlot, DRIVE_REMOVABLE, BusTypeSd, true, "", "SD04G", InterfaceClass::kDisk, true,
     L"SD\\VID_03&OID_5344&PID_SD04G&REV_8.0\\5&3A1B2C&0&", L"", L"PCI\\CC_080501\\3&11583659&0&E0", false,
     false, {L"SD\\CLASS_STORAGE"}, true, false},
    {"card-reader", Attachment::kCardReader, DRIVE_REMOVABLE, BusTypeUsb, true, "Generic-", "SD/MMC",
     InterfaceClass::kDisk, true, L"USBSTOR\\DISK&VEN_GENERIC&PROD_SD/MMC&REV_1.00\\0000000000", L"&",
     L"USB\\VID_0000&PID_0001\\0000000000", true, true, {L"USBSTOR\\Disk", L"USBSTOR\\RAW", L"GenDisk"}, false, true},
    {"usb-stick", Attachment::kUsbStick, DRIVE_REMOVABLE, BusTypeUsb, true, "Generic", "Flash Disk",
     InterfaceClass::kDisk, true, L"USBSTOR\\DISK&VEN_GENERIC&PROD_FLASH_DISK&REV_8.07\\0000000000", L"&",
     L"USB\\VID_0000&PID_0002\\0000000000", true, true, {L"USBSTOR\\Disk", L"USBSTOR\\RAW", L"GenDisk"}, false, true},
    // A USB hard disk reports fixed media, so the system makes its volumes fixed drives.
    {"usb-disk", Attachment::kUsbDisk, DRIVE_FIXED, BusTypeUsb, false, "Generic", "External HDD",
     InterfaceClass::kDisk, true, L"USBSTOR\\DISK&VEN_GENERIC&PROD_EXTERNAL_HDD&REV_1.00\\0000000000", L"&",
     L"USB\\VID_0000&PID_0003\\0000000000", true, true, {L"USBSTOR\\Disk", L"USBSTOR\\RAW", L"GenDisk"}, false, true},
    {"fixed-disk", Attachment::kFixedDisk, DRIVE_FIXED, BusTypeAta, false, "", "GENERIC HARD DISK",
     InterfaceClass::kDisk, true, L"IDE\\DISKGENERIC_HARD_DISK_______________________1.0_____\\5&2F9A3C1&0&0.",
     L".0", L"PCIIDE\\IDECHANNEL\\4&1F7E5A1&0&0", false, false, {L"GenDisk"}, false, false},
    {"cd-rom", Attachment::kCdRom, DRIVE_CDROM, BusTypeAtapi, true, "", "GENERIC DVD-ROM", InterfaceClass::kCdRom,
     false, L"IDE\\CDROMGENERIC_DVD-ROM_______________________1.00____\\5&2F9A3C1&0&1.", L".0",
     L"PCIIDE\\IDECHANNEL\\4&1F7E5A1&0&1", false, false, {L"GenCdRom"}, false, false},
    {"network", Attachment::kNetwork, DRIVE_REMOTE, BusTypeUnknown, false, "", "", InterfaceClass::kNone, false, L"",
     L"", L"", false, false, {}, false, false},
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

DriveAttachment DefaultAttachment(const AttachmentInfo& info, unsigned disk, bool usbstorSd, unsigned lun) {
    DriveAttachment attachment;
    attachment.kind = info.kind;
    attachment.device = disk - lun;
    if (info.diskClass == InterfaceClass::kNone)
        return attachment;
    // The device's number and the tail; a USB storage ID ends in the LUN, ...\0000000001&0 for a reader's first slot.
    attachment.diskId = info.diskIdStem + std::to_wstring(attachment.device) + info.diskIdTail;
    if (info.usbLun)
        attachment.diskId += std::to_wstring(lun);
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

DiskIdentity IdentityOf(const Scenario& scenario, unsigned disk) {
    DiskIdentity identity;
    for (const auto& [letter, drive] : scenario.drives)
        if (drive.disk == disk && drive.attachment) {
            const AttachmentInfo& info = AttachmentOf(drive.attachment->kind);
            identity = {info.bus, info.removableMedia, info.vendor, info.product};
            break;
        }
    const auto found = scenario.disks.find(disk);
    if (found != scenario.disks.end()) {
        const DiskIdentityLines& lines = found->second.identity;
        identity.bus = lines.bus.value_or(identity.bus);
        identity.removableMedia = lines.removableMedia.value_or(identity.removableMedia);
        identity.vendor = lines.vendor.value_or(identity.vendor);
        identity.product = lines.product.value_or(identity.product);
    }
    return identity;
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
