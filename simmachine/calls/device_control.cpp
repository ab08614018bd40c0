// DeviceIoControl on the machine's volumes, physical drives and vwin32.
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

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

DWORD AnswerGeometry(Machine& machine, DeviceHandle& device, Buffers& buffers) {
    const SimDisk* disk = machine.Disk(device.disk);
    if (disk->IsPulled())
        return ERROR_NOT_READY;
    if (!buffers.out || buffers.outSize < kGeometryBytes)
        return ERROR_INSUFFICIENT_BUFFER;
    DISK_GEOMETRY_EX geometry = {};
    geometry.Geometry.Cylinders.QuadPart =
        static_cast<LONGLONG>(disk->ReportedSectors() / (kHeads * kSectorsPerTrack));
    geometry.Geometry.MediaType = RemovableMedia;
    geometry.Geometry.TracksPerCylinder = kHeads;
    geometry.Geometry.SectorsPerTrack = kSectorsPerTrack;
    geometry.Geometry.BytesPerSector = kSectorBytes;
    geometry.DiskSize.QuadPart = static_cast<LONGLONG>(disk->ReportedBytes());
    std::memcpy(buffers.out, &geometry, std::min<DWORD>(buffers.outSize, sizeof geometry));
    buffers.returned = kGeometryBytes;
    return NO_ERROR;
}

// The storage device descriptor, which names the bus; no vendor or product strings.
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
    STORAGE_DEVICE_DESCRIPTOR descriptor = {};
    descriptor.Version = sizeof descriptor;
    descriptor.Size = sizeof descriptor;
    descriptor.RemovableMedia = TRUE;
    descriptor.BusType = static_cast<STORAGE_BUS_TYPE>(machine.Disk(device.disk)->Bus());
    // As the system does, as much as fits.
    buffers.returned = std::min<DWORD>(buffers.outSize, sizeof descriptor);
    std::memcpy(buffers.out, &descriptor, buffers.returned);
    return NO_ERROR;
}

DWORD AnswerWritable(Machine& machine, DeviceHandle& device, Buffers&) {
    const SimDisk* disk = machine.Disk(device.disk);
    if (disk->IsPulled())
        return ERROR_NOT_READY;
    return disk->IsWriteProtected() ? ERROR_WRITE_PROTECT : NO_ERROR;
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
