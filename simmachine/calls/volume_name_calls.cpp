// GetVolumeNameForVolumeMountPointA and W: the volume names of the machine's drives.
#include <cstring>

#include "device_path.h"
#include "machine.h"
#include "replacements.h"
#include "text.h"

namespace {

constexpr wchar_t kVolumeNamePrefix[] = L"\\\\?\\Volume";

// A volume's interface path, with or without the trailing backslash.
bool IsInterfaceMount(const std::wstring& path) {
    return IsInterfacePath(!path.empty() && path.back() == L'\\' ? path.substr(0, path.size() - 1) : path);
}

// The drive at a mount point: a drive root, or the path of a volume's interface and a backslash; 0 for none.
wchar_t DriveAt(Machine& machine, const std::wstring& mountPoint) {
    if (const wchar_t letter = ParseDriveRoot(mountPoint.c_str()))
        return letter;
    const DeviceTree& tree = machine.Tree();
    const DeviceNode* node = tree.Node(tree.FindInterface(mountPoint.substr(0, mountPoint.size() - 1)));
    return node && node->interfaceClass == InterfaceClass::kVolume ? node->letter : 0;
}

// The volume name of the drive at a mount point, "\\?\Volume{GUID}\", or why there is none.
DWORD VolumeNameAt(Machine& machine, const std::wstring& root, Request request, const void* buffer, DWORD size,
                   std::wstring& name) {
    // The call takes mount points with their trailing backslash only.
    if (root.size() < 3 || root.back() != L'\\')
        return ERROR_INVALID_NAME;
    if (machine.Faults().Fails(request))
        return ERROR_NOT_READY;
    const wchar_t letter = DriveAt(machine, root);
    if (!machine.Drive(letter))
        return ERROR_FILE_NOT_FOUND;
    name = kVolumeNamePrefix + machine.VolumeGuid(letter) + L"\\";
    if (!buffer)
        return ERROR_INVALID_PARAMETER;
    return size > name.size() ? NO_ERROR : ERROR_FILENAME_EXCED_RANGE;
}

// Answers for a drive root and logs the call; `copy` hands the name to the caller.
template <typename Copy>
BOOL ServeVolumeName(const char* call, Request request, const std::wstring& root, const void* buffer, DWORD size,
                     Copy copy) {
    return Serve(FALSE, [&](Machine& machine, DWORD& error) {
        std::wstring name;
        error = VolumeNameAt(machine, root, request, buffer, size, name);
        if (error == NO_ERROR)
            copy(name);
        machine.Log().Add(std::string(call) + " " + Narrow(root.c_str()), error == NO_ERROR);
        return error == NO_ERROR ? TRUE : FALSE;
    });
}

} // namespace

// Every drive root and interface path is the machine's, whether of a scenario
// drive or none; other mount points (folders) go to the system.
BOOL WINAPI SimGetVolumeNameForVolumeMountPointW(LPCWSTR mountPoint, LPWSTR name, DWORD size) {
    if (!ParseDriveRoot(mountPoint) && !(mountPoint && IsInterfaceMount(mountPoint)))
        return ::GetVolumeNameForVolumeMountPointW(mountPoint, name, size);
    return ServeVolumeName("GetVolumeNameForVolumeMountPointW", Request::kVolumeNameW, mountPoint, name, size,
                           [&](const std::wstring& volume) {
                               std::memcpy(name, volume.c_str(), (volume.size() + 1) * sizeof(wchar_t));
                           });
}

BOOL WINAPI SimGetVolumeNameForVolumeMountPointA(LPCSTR mountPoint, LPSTR name, DWORD size) {
    const std::wstring root = mountPoint ? Widen(mountPoint) : std::wstring();
    if (!ParseDriveRoot(root.c_str()))
        return ::GetVolumeNameForVolumeMountPointA(mountPoint, name, size);
    return ServeVolumeName("GetVolumeNameForVolumeMountPointA", Request::kVolumeNameA, root, name, size,
                           [&](const std::wstring& volume) {
                               const std::string narrow = Narrow(volume.c_str());
                               std::memcpy(name, narrow.c_str(), narrow.size() + 1);
                           });
}
