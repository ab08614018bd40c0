// CreateFileW and CreateFileA, CloseHandle, the file pointer and the transfers on the machine's devices.
#include "device_path.h"
#include "machine.h"
#include "replacements.h"
#include "text.h"

namespace {

DWORD OpenDevice(Machine& machine, const DevicePath& path, Request request, DeviceHandle& device) {
    switch (path.kind) {
    case DevicePath::kVolume:
    case DevicePath::kVolumeName: {
        const wchar_t letter = path.kind == DevicePath::kVolume ? path.letter : machine.DriveOfVolume(path.guid);
        const DriveDescription* drive = machine.Drive(letter);
        if (!drive)
            return ERROR_FILE_NOT_FOUND;
        device.kind = Target::kVolume;
        device.letter = letter;
        device.disk = drive->disk;
        break;
    }
    case DevicePath::kDisk:
        if (!machine.Disk(path.disk))
            return ERROR_FILE_NOT_FOUND;
        device.kind = Target::kDisk;
        device.disk = path.disk;
        break;
    case DevicePath::kInterface: {
        const DeviceNode* node = machine.Tree().Node(machine.Tree().FindInterface(path.path));
        if (!node)
            return ERROR_FILE_NOT_FOUND;
        device.kind = node->interfaceClass == InterfaceClass::kVolume ? Target::kVolume : Target::kDisk;
        device.letter = node->letter;
        device.disk = node->deviceNumber;
        device.cdRom = node->interfaceClass == InterfaceClass::kCdRom;
        break;
    }
    case DevicePath::kVwin32:
        // Only Windows 98 and Me have the device.
        if (machine.Script().system.platformId != VER_PLATFORM_WIN32_WINDOWS)
            return ERROR_FILE_NOT_FOUND;
        device.kind = Target::kVwin32;
        break;
    default:
        return ERROR_FILE_NOT_FOUND;
    }
    return machine.Faults().Fails(request, device.kind) ? ERROR_ACCESS_DENIED : NO_ERROR;
}

// The data rights an open asks for: the generic ones, or the specific data rights.
constexpr DWORD kReadRights = GENERIC_READ | GENERIC_ALL | MAXIMUM_ALLOWED | FILE_READ_DATA;
constexpr DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED | FILE_WRITE_DATA;

// Opens a device of the machine for CreateFileW or CreateFileA and logs the call under its name.
HANDLE OpenServed(const char* call, Request request, const DevicePath& device, const std::string& path,
                  DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    return Serve(INVALID_HANDLE_VALUE, [&](Machine& machine, DWORD& error) {
        DeviceHandle opened;
        opened.canRead = (access & kReadRights) != 0;
        opened.canWrite = (access & kWriteRights) != 0;
        error = OpenDevice(machine, device, request, opened);
        HANDLE handle = INVALID_HANDLE_VALUE;
        if (error == NO_ERROR) {
            handle = machine.Handles().Open(opened);
            if (!handle) {
                handle = INVALID_HANDLE_VALUE;
                error = ERROR_NO_SYSTEM_RESOURCES;
            }
        }
        machine.Log().Add(std::string(call) + " " + path + " access=" + Hex(access) + " share=" + Hex(share) +
                              " disposition=" + std::to_string(disposition) + " flags=" + Hex(flags),
                          error == NO_ERROR);
        return handle;
    });
}

// The disk behind a volume or physical drive handle; null for vwin32 and stale handles.
SimDisk* DiskOf(Machine& machine, const DeviceHandle& device) {
    return device.stale || device.kind == Target::kVwin32 ? nullptr : machine.Disk(device.disk);
}

// Moves a device's position and logs the call with the position asked for.
DWORD SeekDevice(Machine& machine, HANDLE handle, LONGLONG distance, DWORD method, std::uint64_t& position) {
    DeviceHandle* device = machine.Handles().Find(handle);
    if (!device)
        return ERROR_INVALID_HANDLE;
    SimDisk* disk = DiskOf(machine, *device);
    LONGLONG base = 0;
    if (method == FILE_CURRENT)
        base = static_cast<LONGLONG>(device->position);
    else if (method == FILE_END && disk)
        base = static_cast<LONGLONG>(disk->ReportedBytes());
    const LONGLONG target = base + distance;

    DWORD error = NO_ERROR;
    if (!disk)
        error = device->kind == Target::kVwin32 ? ERROR_INVALID_FUNCTION : ERROR_INVALID_HANDLE;
    else if (method != FILE_BEGIN && method != FILE_CURRENT && method != FILE_END)
        error = ERROR_INVALID_PARAMETER;
    else if (target < 0)
        error = ERROR_NEGATIVE_SEEK;
    else if (machine.Faults().Fails(Request::kSetFilePointer, device->kind))
        error = ERROR_SEEK;
    machine.Log().Add("SetFilePointer " + device->Name() + " offset=" + std::to_string(target),
                      error == NO_ERROR);
    if (error == NO_ERROR)
        device->position = position = static_cast<std::uint64_t>(target);
    return error;
}

// Whole sectors at a physical drive's position, which moves past them.
DWORD TransferOnDevice(Machine& machine, DeviceHandle& device, Request request, std::uint8_t* buffer, DWORD bytes,
                       LPOVERLAPPED overlapped) {
    SimDisk* disk = DiskOf(machine, device);
    if (!disk)
        return device.kind == Target::kVwin32 ? ERROR_INVALID_FUNCTION : ERROR_INVALID_HANDLE;
    // Volumes are locked and dismounted, never read, by the formatter.
    if (device.kind != Target::kDisk)
        return ERROR_INVALID_FUNCTION;
    if (!(request == Request::kReadFile ? device.canRead : device.canWrite))
        return ERROR_ACCESS_DENIED;
    // The machine's devices are opened for synchronous transfers only.
    if (overlapped || bytes % kSectorBytes != 0 || device.position % kSectorBytes != 0)
        return ERROR_INVALID_PARAMETER;
    if (machine.Faults().Fails(request, device.kind))
        return ERROR_IO_DEVICE;
    const std::uint64_t first = device.position / kSectorBytes;
    const std::uint64_t count = bytes / kSectorBytes;
    const DWORD error =
        request == Request::kReadFile ? disk->Read(first, count, buffer) : disk->Write(first, count, buffer);
    if (error == NO_ERROR)
        device.position += bytes;
    return error;
}

BOOL ServeTransfer(HANDLE handle, Request request, std::uint8_t* buffer, DWORD bytes, LPDWORD done,
                   LPOVERLAPPED overlapped) {
    return Serve(FALSE, [&](Machine& machine, DWORD& error) {
        if (done)
            *done = 0;
        DeviceHandle* device = machine.Handles().Find(handle);
        if (!device) {
            error = ERROR_INVALID_HANDLE;
            return FALSE;
        }
        const std::string line = std::string(request == Request::kReadFile ? "ReadFile " : "WriteFile ") +
                                 device->Name() + " offset=" + std::to_string(device->position) +
                                 " bytes=" + std::to_string(bytes);
        error = TransferOnDevice(machine, *device, request, buffer, bytes, overlapped);
        machine.Log().Add(line, error == NO_ERROR);
        if (error != NO_ERROR)
            return FALSE;
        if (done)
            *done = bytes;
        return TRUE;
    });
}

} // namespace

HANDLE WINAPI SimCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                             DWORD disposition, DWORD flags, HANDLE templateFile) {
    const DevicePath device = ParseDevicePath(path);
    if (device.kind == DevicePath::kFile)
        return ::CreateFileW(path, access, share, security, disposition, flags, templateFile);
    return OpenServed("CreateFileW", Request::kCreateFile, device, Narrow(path), access, share, disposition, flags);
}

HANDLE WINAPI SimCreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                             DWORD disposition, DWORD flags, HANDLE templateFile) {
    const DevicePath device = ParseDevicePath(path ? Widen(path).c_str() : nullptr);
    if (device.kind == DevicePath::kFile)
        return ::CreateFileA(path, access, share, security, disposition, flags, templateFile);
    return OpenServed("CreateFileA", Request::kCreateFileA, device, path, access, share, disposition, flags);
}

// The machine's own handles are closed and logged; any other goes to the system.
BOOL WINAPI SimCloseHandle(HANDLE handle) {
    std::string name;
    // 1 closed, 0 none of the machine's, -1 out of memory.
    const int closed = WithMachine(-1, [&](Machine& machine) {
        if (!machine.CloseOwnHandle(handle, name))
            return 0;
        machine.Log().Add("CloseHandle " + name);
        return 1;
    });
    if (closed == 0)
        return ::CloseHandle(handle);
    if (closed < 0)
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return closed > 0 ? TRUE : FALSE;
}

DWORD WINAPI SimSetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD method) {
    if (!OwnsHandle(handle))
        return ::SetFilePointer(handle, distance, distanceHigh, method);
    const LONGLONG move = distanceHigh ? static_cast<LONGLONG>((std::uint64_t(*distanceHigh) << 32) | DWORD(distance))
                                       : distance;
    return Serve(INVALID_SET_FILE_POINTER, [&](Machine& machine, DWORD& error) {
        std::uint64_t position = 0;
        error = SeekDevice(machine, handle, move, method, position);
        if (error != NO_ERROR)
            return INVALID_SET_FILE_POINTER;
        if (distanceHigh)
            *distanceHigh = static_cast<LONG>(position >> 32);
        return static_cast<DWORD>(position);
    });
}

BOOL WINAPI SimReadFile(HANDLE handle, LPVOID buffer, DWORD bytes, LPDWORD done, LPOVERLAPPED overlapped) {
    if (!OwnsHandle(handle))
        return ::ReadFile(handle, buffer, bytes, done, overlapped);
    return ServeTransfer(handle, Request::kReadFile, static_cast<std::uint8_t*>(buffer), bytes, done, overlapped);
}

BOOL WINAPI SimWriteFile(HANDLE handle, LPCVOID buffer, DWORD bytes, LPDWORD done, LPOVERLAPPED overlapped) {
    if (!OwnsHandle(handle))
        return ::WriteFile(handle, buffer, bytes, done, overlapped);
    PassWriteHold([handle](Machine& machine) -> std::optional<unsigned> {
        const DeviceHandle* device = machine.Handles().Find(handle);
        if (!device || device->stale || device->kind != Target::kDisk)
            return std::nullopt;
        return device->disk;
    });
    // A write only reads from the buffer.
    auto* data = const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(buffer));
    return ServeTransfer(handle, Request::kWriteFile, data, bytes, done, overlapped);
}
