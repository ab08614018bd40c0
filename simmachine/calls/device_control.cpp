// DeviceIoControl on the machine's volumes, physical drives and vwin32.
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "attachment.h"
#include "machine.h"
#include "replacements.h"
#include "sd_command.h"
#include "sd_command_control.h"
#include "text.h"
#include "vwin32_device.h"

namespace {

// The geometry reported for every disk; only its size varies.
constexpr DWORD kHeads = 255;
constexpr DWORD kSectorsPerTrack = 63;
constexpr DWORD kGeometryBytes = offsetof(DISK_GEOMETRY_EX, Data);

// The records these answers fill, as the system's documentation lays them out
// for a 32-bit process.
static_assert(sizeof(STORAGE_DEVICE_DESCRIPTOR) == 40 && offsetof(STORAGE_DEVICE_DESCRIPTOR, RemovableMedia) == 10 &&
                  offsetof(STORAGE_DEVICE_DESCRIPTOR, VendorIdOffset) == 12 &&
                  offsetof(STORAGE_DEVICE_DESCRIPTOR, ProductIdOffset) == 16 &&
                  offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType) == 28,
              "device descriptor: flags, string offsets, bus");
static_assert(sizeof(DISK_EXTENT) == 24 && offsetof(DISK_EXTENT, StartingOffset) == 8 &&
                  offsetof(VOLUME_DISK_EXTENTS, Extents) == 8 && sizeof(VOLUME_DISK_EXTENTS) == 32,
              "disk extents: the count, then 8-byte aligned extents");
static_assert(sizeof(DEVICE_MEDIA_INFO) == 32 && offsetof(GET_MEDIA_TYPES, MediaInfo) == 8 &&
                  sizeof(GET_MEDIA_TYPES) == 40,
              "media types: device type, count, then 8-byte aligned media records");
static_assert(sizeof(GET_LENGTH_INFORMATION) == 8, "length: one 64-bit byte count");

// USB storage reports the INQUIRY fields of a SCSI device, padded with spaces.
constexpr std::size_t kInquiryVendorChars = 8;
constexpr std::size_t kInquiryProductChars = 16;

// A request's buffers, and what it hands back.
struct Buffers {
    const void* in;
    DWORD inSize;
    void* out;
    DWORD outSize;
    DWORD returned = 0;
};

using Answer = DWORD (*)(Machine& machine, DeviceHandle& device, Buffers& buffers);

// A CD-ROM answers as one, by its drive or its interface; a network drive has no storage device.
DWORD AnswerDeviceNumber(Machine& machine, DeviceHandle& device, Buffers& buffers) {
    const DriveDescription* drive = device.kind == Target::kVolume ? machine.Drive(device.letter) : nullptr;
    const DriveAttachment* attachment = drive && drive->attachment ? &*drive->attachment : nullptr;
    if (attachment && attachment->kind == Attachment::kNetwork)
        return ERROR_INVALID_FUNCTION;
    if (!buffers.out || buffers.outSize < sizeof(STORAGE_DEVICE_NUMBER))
        return ERROR_INSUFFICIENT_BUFFER;
    const bool cdRom = device.cdRom || (attachment && attachment->kind == Attachment::kCdRom);
    STORAGE_DEVICE_NUMBER number = {};
    number.DeviceType = cdRom ? FILE_DEVICE_CD_ROM : FILE_DEVICE_DISK;
    number.DeviceNumber = device.disk;
    // A CD-ROM has no partitions: its drive is the whole device.
    number.PartitionNumber = device.kind == Target::kVolume && !cdRom ? 1 : 0;
    std::memcpy(buffers.out, &number, sizeof number);
    buffers.returned = sizeof number;
    return NO_ERROR;
}

MEDIA_TYPE MediaTypeOf(const SimDisk& disk) {
    if (disk.IsFloppy())
        return F3_1Pt44_512;
    return disk.Identity().removableMedia ? RemovableMedia : FixedMedia;
}

DWORD AnswerGeometry(Machine& machine, DeviceHandle& device, Buffers& buffers) {
    const SimDisk* disk = machine.Disk(device.disk);
    if (disk->IsEmpty())
        return ERROR_NOT_READY;
    if (!buffers.out || buffers.outSize < kGeometryBytes)
        return ERROR_INSUFFICIENT_BUFFER;
    DISK_GEOMETRY_EX geometry = {};
    geometry.Geometry.Cylinders.QuadPart =
        static_cast<LONGLONG>(disk->ReportedSectors() / (kHeads * kSectorsPerTrack));
    geometry.Geometry.MediaType = MediaTypeOf(*disk);
    geometry.Geometry.TracksPerCylinder = kHeads;
    geometry.Geometry.SectorsPerTrack = kSectorsPerTrack;
    geometry.Geometry.BytesPerSector = kSectorBytes;
    geometry.DiskSize.QuadPart = static_cast<LONGLONG>(disk->ReportedBytes());
    std::memcpy(buffers.out, &geometry, std::min<DWORD>(buffers.outSize, sizeof geometry));
    buffers.returned = kGeometryBytes;
    return NO_ERROR;
}

// A string of the device descriptor as the bus reports it.
std::string InquiryText(const std::string& text, DWORD bus, std::size_t fieldChars) {
    if (text.empty() || bus != BusTypeUsb || text.size() >= fieldChars)
        return text;
    return text + std::string(fieldChars - text.size(), ' ');
}

// The storage device descriptor: the bus, the removable-media flag and the
// vendor and product strings behind the record, each ended by a NUL.
DWORD AnswerProperty(Machine& machine, DeviceHandle& device, Buffers& buffers) {
    STORAGE_PROPERTY_QUERY query = {};
    if (!buffers.in || buffers.inSize < offsetof(STORAGE_PROPERTY_QUERY, AdditionalParameters))
        return ERROR_INVALID_PARAMETER;
    std::memcpy(&query, buffers.in, std::min<DWORD>(buffers.inSize, sizeof query));
    if (query.PropertyId != StorageDeviceProperty)
        return ERROR_INVALID_FUNCTION;
    if (query.QueryType == PropertyExistsQuery)
        return NO_ERROR;
    if (query.QueryType != PropertyStandardQuery)
        return ERROR_INVALID_PARAMETER;
    if (!buffers.out || buffers.outSize < sizeof(STORAGE_DESCRIPTOR_HEADER))
        return ERROR_INSUFFICIENT_BUFFER;
    const DiskIdentity& identity = machine.Disk(device.disk)->Identity();
    std::vector<std::uint8_t> answer(sizeof(STORAGE_DEVICE_DESCRIPTOR));
    STORAGE_DEVICE_DESCRIPTOR descriptor = {};
    const auto append = [&](const std::string& text, DWORD& offset) {
        if (text.empty())
            return;
        offset = static_cast<DWORD>(answer.size());
        answer.insert(answer.end(), text.begin(), text.end());
        answer.push_back(0);
    };
    append(InquiryText(identity.vendor, identity.bus, kInquiryVendorChars), descriptor.VendorIdOffset);
    append(InquiryText(identity.product, identity.bus, kInquiryProductChars), descriptor.ProductIdOffset);
    descriptor.Version = sizeof descriptor;
    descriptor.Size = static_cast<DWORD>(answer.size());
    descriptor.DeviceType = device.cdRom ? 5 : 0; // CD-ROM or direct-access device, as SCSI numbers them
    descriptor.RemovableMedia = identity.removableMedia;
    descriptor.BusType = static_cast<STORAGE_BUS_TYPE>(identity.bus);
    std::memcpy(answer.data(), &descriptor, sizeof descriptor);
    // As the system does, as much as fits.
    buffers.returned = std::min<DWORD>(buffers.outSize, descriptor.Size);
    std::memcpy(buffers.out, answer.data(), buffers.returned);
    return NO_ERROR;
}

DWORD AnswerWritable(Machine& machine, DeviceHandle& device, Buffers&) {
    const SimDisk* disk = machine.Disk(device.disk);
    if (disk->IsEmpty())
        return ERROR_NOT_READY;
    return disk->IsWriteProtected() ? ERROR_WRITE_PROTECT : NO_ERROR;
}

// Whether a medium is in the drive: a pulled card or an empty slot fails.
DWORD AnswerCheckVerify(Machine& machine, DeviceHandle& device, Buffers&) {
    return machine.Disk(device.disk)->IsEmpty() ? ERROR_NOT_READY : NO_ERROR;
}

// The one medium type the drive takes, and the medium in it now.
DWORD AnswerMediaTypes(Machine& machine, DeviceHandle& device, Buffers& buffers) {
    const SimDisk* disk = machine.Disk(device.disk);
    if (!buffers.out || buffers.outSize < sizeof(GET_MEDIA_TYPES))
        return ERROR_BAD_LENGTH;
    GET_MEDIA_TYPES types = {};
    types.DeviceType = FILE_DEVICE_DISK;
    types.MediaInfoCount = 1;
    auto& info = types.MediaInfo[0].DeviceSpecific.RemovableDiskInfo;
    info.Cylinders.QuadPart = static_cast<LONGLONG>(disk->ReportedSectors() / (kHeads * kSectorsPerTrack));
    info.MediaType = static_cast<STORAGE_MEDIA_TYPE>(MediaTypeOf(*disk));
    info.TracksPerCylinder = kHeads;
    info.SectorsPerTrack = kSectorsPerTrack;
    info.BytesPerSector = kSectorBytes;
    info.NumberMediaSides = 1;
    info.MediaCharacteristics = disk->IsWriteProtected() ? MEDIA_READ_ONLY | MEDIA_WRITE_PROTECTED : MEDIA_READ_WRITE;
    if (!disk->IsEmpty())
        info.MediaCharacteristics |= MEDIA_CURRENTLY_MOUNTED;
    std::memcpy(buffers.out, &types, sizeof types);
    buffers.returned = sizeof types;
    return NO_ERROR;
}

// A volume's disks: its own, then those it spans, each extent the whole disk.
DWORD AnswerDiskExtents(Machine& machine, DeviceHandle& device, Buffers& buffers) {
    const DriveDescription* drive = device.kind == Target::kVolume ? machine.Drive(device.letter) : nullptr;
    if (!drive)
        return ERROR_INVALID_FUNCTION;
    if (machine.Disk(device.disk)->IsEmpty())
        return ERROR_NOT_READY;
    if (!buffers.out || buffers.outSize < sizeof(VOLUME_DISK_EXTENTS))
        return ERROR_INSUFFICIENT_BUFFER;
    std::vector<unsigned> disks = {drive->disk};
    disks.insert(disks.end(), drive->spans.begin(), drive->spans.end());
    const DWORD fits = static_cast<DWORD>(
        1 + (buffers.outSize - sizeof(VOLUME_DISK_EXTENTS)) / sizeof(DISK_EXTENT));
    const DWORD given = std::min<DWORD>(fits, static_cast<DWORD>(disks.size()));
    std::vector<std::uint8_t> answer(offsetof(VOLUME_DISK_EXTENTS, Extents) + given * sizeof(DISK_EXTENT));
    const DWORD count = static_cast<DWORD>(disks.size());
    std::memcpy(answer.data(), &count, sizeof count);
    for (DWORD i = 0; i < given; ++i) {
        DISK_EXTENT extent = {};
        extent.DiskNumber = disks[i];
        extent.ExtentLength.QuadPart = static_cast<LONGLONG>(machine.Disk(disks[i])->ReportedBytes());
        std::memcpy(answer.data() + offsetof(VOLUME_DISK_EXTENTS, Extents) + i * sizeof extent, &extent,
                    sizeof extent);
    }
    std::memcpy(buffers.out, answer.data(), answer.size());
    // Too small for every extent, the buffer holds the count and what fits.
    buffers.returned = given < count ? sizeof(VOLUME_DISK_EXTENTS) : static_cast<DWORD>(answer.size());
    return given < count ? ERROR_MORE_DATA : NO_ERROR;
}

// The size of the disk, or of the volume, which fills its disk here.
DWORD AnswerLength(Machine& machine, DeviceHandle& device, Buffers& buffers) {
    const SimDisk* disk = machine.Disk(device.disk);
    if (disk->IsEmpty())
        return ERROR_NOT_READY;
    if (!buffers.out || buffers.outSize < sizeof(GET_LENGTH_INFORMATION))
        return ERROR_INSUFFICIENT_BUFFER;
    GET_LENGTH_INFORMATION length = {};
    length.Length.QuadPart = static_cast<LONGLONG>(disk->ReportedBytes());
    std::memcpy(buffers.out, &length, sizeof length);
    buffers.returned = sizeof length;
    return NO_ERROR;
}

DWORD AnswerLock(Machine& machine, DeviceHandle& device, Buffers&) {
    if (machine.IsDiskHeld(device.disk))
        return ERROR_ACCESS_DENIED;
    device.locked = true;
    return NO_ERROR;
}

DWORD AnswerUnlock(Machine&, DeviceHandle& device, Buffers&) {
    if (!device.locked)
        return ERROR_NOT_LOCKED;
    device.locked = false;
    return NO_ERROR;
}

// Dismounting and re-reading the partition table have nothing to give back.
DWORD AnswerDone(Machine&, DeviceHandle&, Buffers&) {
    return NO_ERROR;
}

struct StorageAnswer {
    Request request;
    Answer answer;
};

constexpr StorageAnswer kStorageAnswers[] = {
    {Request::kDeviceNumber, AnswerDeviceNumber},
    {Request::kGeometry, AnswerGeometry},
    {Request::kQueryProperty, AnswerProperty},
    {Request::kIsWritable, AnswerWritable},
    {Request::kCheckVerify, AnswerCheckVerify},
    {Request::kMediaTypes, AnswerMediaTypes},
    {Request::kDiskExtents, AnswerDiskExtents},
    {Request::kLengthInfo, AnswerLength},
    {Request::kLockVolume, AnswerLock},
    {Request::kUnlockVolume, AnswerUnlock},
    {Request::kDismountVolume, AnswerDone},
    {Request::kUpdateProperties, AnswerDone},
};

DWORD AnswerStorageRequest(Machine& machine, DeviceHandle& device, const RequestInfo* info, Buffers& buffers) {
    if (device.stale)
        return ERROR_INVALID_HANDLE;
    if (!info || machine.Faults().Fails(info->request, device.kind))
        return ERROR_INVALID_FUNCTION;
    if (!device.Allows(info->code))
        return ERROR_ACCESS_DENIED;
    for (const StorageAnswer& entry : kStorageAnswers)
        if (entry.request == info->request)
            return entry.answer(machine, device, buffers);
    return ERROR_INVALID_FUNCTION;
}

DWORD StorageControl(Machine& machine, DeviceHandle& device, DWORD code, Buffers& buffers) {
    const RequestInfo* info = FindRequest(RequestKind::kStorageControl, code);
    const std::string line = "DeviceIoControl " + device.Name() + " " + (info ? info->name : Hex(code));
    const DWORD error = AnswerStorageRequest(machine, device, info, buffers);
    machine.Log().Add(line, error == NO_ERROR);
    return error;
}

} // namespace

BOOL WINAPI SimDeviceIoControl(HANDLE handle, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                               LPDWORD returned, LPOVERLAPPED overlapped) {
    if (!OwnsHandle(handle))
        return ::DeviceIoControl(handle, code, in, inSize, out, outSize, returned, overlapped);
    return Serve(FALSE, [&](Machine& machine, DWORD& error) {
        DeviceHandle* device = machine.Handles().Find(handle);
        if (!device) {
            error = ERROR_INVALID_HANDLE;
            return FALSE;
        }
        Buffers buffers{in, inSize, out, outSize};
        if (device->kind == Target::kVwin32)
            error = Vwin32Control(machine, *device, code, in, inSize, out, outSize, buffers.returned);
        else if (code == kSdDeviceCommand)
            error = SdCommandControl(machine, *device, in, inSize, out, outSize, buffers.returned);
        else
            error = StorageControl(machine, *device, code, buffers);
        if (returned)
            *returned = buffers.returned;
        return error == NO_ERROR ? TRUE : FALSE;
    });
}
