#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device_classes.h"
#include "scenario.h"

// What each way of holding a drive looks like in the device tree and to the
// system, and the defaults a scenario's attach line starts from.
struct AttachmentInfo {
    const char* name; // as a scenario names it
    Attachment kind;
    UINT driveType;                 // what GetDriveTypeW answers
    DWORD bus;                      // of its disk, unless the disk's lines say
    bool removableMedia;
    const char* vendor;
    const char* product;
    InterfaceClass diskClass;       // of the node that holds the drive; kNone: no nodes at all
    bool hasVolume;                 // a volume node with a volume interface
    const wchar_t* diskIdStem;      // the disk number follows it,
    const wchar_t* diskIdTail;      // then this
    const wchar_t* controllerId;    // the disk's parent, without the disk number
    bool controllerNumbered;        // one controller per device: its number ends the controller's ID
    bool usbLun;                    // a USB storage ID, which ends in the disk's LUN
    std::vector<const wchar_t*> compatibleIds;
    bool volumeBelowDisk;
    bool volumeRemovable;           // the disk's removal relations list its volume
};

// Null when no attachment has the name.
const AttachmentInfo* FindAttachment(const std::string& name);
const AttachmentInfo& AttachmentOf(Attachment kind);

// The card readers' mark of an SD card disk, which an attach line may add.
extern const wchar_t kUsbstorSdId[];

// A drive on disk `disk` attached as `info` says, before any override. A
// card reader's further slots are disks of their own, LUN `lun` of the
// reader whose first slot is disk `disk - lun`.
DriveAttachment DefaultAttachment(const AttachmentInfo& info, unsigned disk, bool usbstorSd, unsigned lun = 0);

// What a disk reports of itself: its own lines, else what the attach line of
// the first drive on it gives, else an SD slot's bus with no strings.
DiskIdentity IdentityOf(const Scenario& scenario, unsigned disk);

// The volume ID a drive's volume has: the scenario's, or one that follows from the disk's.
std::wstring VolumeIdOf(const DriveAttachment& attachment);

// What GetDriveTypeW answers for a drive of the machine.
UINT DriveTypeOf(const DriveDescription& drive);

// Entries, each ended by a NUL, then the NUL that ends the list, in UTF-16 bytes.
std::vector<std::uint8_t> MultiStringBytes(const std::vector<std::wstring>& entries);

// The longest device ID a scenario may give: the system's limit less the NUL.
constexpr std::size_t kMaxDeviceIdLength = 199;
// A disk ID leaves room for the volume ID that follows from it.
constexpr std::size_t kMaxDiskIdLength = 140;
