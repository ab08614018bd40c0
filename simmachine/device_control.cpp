// DeviceIoControl on the machine's volumes, physical drives and vwin32.
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "machine.h"
#include "replacements.h"
#include "text.h"
#include "vwin32_device.h"

namespace {

// The geometry reported for every disk; only its size varies.
constexpr DWORD kHeads = 255;
constexpr DWORD kSectorsPerTrack = 63;
constexpr DWORD kGeometryBytes = offsetof(DISK_GEOMETRY_EX, Data);

using Answer = DWORD (*)(Machine& machine, DeviceHandle& device, void* out, DWORD outSize, DWORD& returned);

DWORD AnswerDeviceNumber(Machine&, DeviceHandle& device, void* out, DWORD outSize, DWORD& returned) {
    if (!out || outSize < sizeof(STORAGE_DEVICE_NUMBER))
        return ERROR_INSUFFICIENT_BUFFER;
    STORAGE_DEVICE_NUMBER number = {};
    number.DeviceType = FILE_DEVICE_DISK;
    number.DeviceNumber = device.disk;
    number.PartitionNumber = device.kind == Target::kVolume ? 1 : 0;
    std::memcpy(out, &number, sizeof number);
    returned = sizeof number;
    return NO_ERROR;
}

DWORD AnswerGeometry(Machine& machine, DeviceHandle& device, void* out, DWORD outSize, DWORD& returned) {
    const SimDisk* disk = machine.Disk(device.disk);
    if (disk->IsPulled())
        return ERROR_NOT_READY;
    if (!out || outSize < kGeometryBytes)
        return ERROR_INSUFFICIENT_BUFFER;
    DISK_GEOMETRY_EX geometry = {};
    geometry.Geometry.Cylinders.QuadPart =
        static_cast<LONGLONG>(disk->ReportedSectors() / (kHeads * kSectorsPerTrack));
    geometry.Geometry.MediaType = RemovableMedia;
    geometry.Geometry.TracksPerCylinder = kHeads;
    geometry.Geometry.SectorsPerTrack = kSectorsPerTrack;
    geometry.Geometry.BytesPerSector = kSectorBytes;
    geometry.DiskSize.QuadPart = static_cast<LONGLONG>(disk->ReportedBytes());
    std::memcpy(out, &geometry, std::min<DWORD>(outSize, sizeof geometry));
    returned = kGeometryBytes;
    return NO_ERROR;
}

DWORD AnswerLock(Machine& machine, DeviceHandle& device, void*, DWORD, DWORD&) {
    if (machine.IsDiskHeld(device.disk))
        return ERROR_ACCESS_DENIED;
    device.locked = true;
    return NO_ERROR;
}

DWORD AnswerUnlock(Machine&, DeviceHandle& device, void*, DWORD, DWORD&) {
    if (!device.locked)
        return ERROR_NOT_LOCKED;
    device.locked = false;
    return NO_ERROR;
}

// Dismounting and re-reading the partition table have nothing to give back.
DWORD AnswerDone(Machine&, DeviceHandle&, void*, DWORD, DWORD&) {
    return NO_ERROR;
}

struct StorageAnswer {
    Request request;
    Answer answer;
};

constexpr StorageAnswer kStorageAnswers[] = {
    {Request::kDeviceNumber, AnswerDeviceNumber},
    {Request::kGeometry, AnswerGeometry},
    {Request::kLockVolume, AnswerLock},
    {Request::kUnlockVolume, AnswerUnlock},
    {Request::kDismountVolume, AnswerDone},
    {Request::kUpdateProperties, AnswerDone},
};

DWORD AnswerStorageRequest(Machine& machine, DeviceHandle& device, const RequestInfo* info, void* out,
                           DWORD outSize, DWORD& returned) {
    if (device.stale)
        return ERROR_INVALID_HANDLE;
    if (!info || machine.Faults().Fails(info->request, device.kind))
        return ERROR_INVALID_FUNCTION;
    for (const StorageAnswer& entry : kStorageAnswers)
        if (entry.request == info->request)
            return entry.answer(machine, device, out, outSize, returned);
    return ERROR_INVALID_FUNCTION;
}

DWORD StorageControl(Machine& machine, DeviceHandle& device, DWORD code, void* out, DWORD outSize,
                     DWORD& returned) {
    returned = 0;
    const RequestInfo* info = FindRequest(RequestKind::kStorageControl, code);
    const std::string line = "DeviceIoControl " + device.Name() + " " + (info ? info->name : Hex(code));
    const DWORD error = AnswerStorageRequest(machine, device, info, out, outSize, returned);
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
        DWORD size = 0;
        error = device->kind == Target::kVwin32
                    ? Vwin32Control(machine, *device, code, in, inSize, out, outSize, size)
                    : StorageControl(machine, *device, code, out, outSize, size);
        if (returned)
            *returned = size;
        return error == NO_ERROR ? TRUE : FALSE;
    });
}
