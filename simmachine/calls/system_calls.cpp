// The system's version, its folders, its view of the simulated volumes, and the shell's change notices.
#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include "attachment.h"
#include "device_path.h"
#include "fat_volume.h"
#include "machine.h"
#include "replacements.h"
#include "text.h"

namespace {

constexpr DWORD kMaxComponentLength = 255;
constexpr DWORD kFatVolumeFlags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;

DWORD AnswerVersion(Machine& machine, LPOSVERSIONINFOW info) {
    if (machine.Faults().Fails(Request::kGetVersion) || !info)
        return ERROR_INVALID_PARAMETER;
    const DWORD size = info->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW))
        return ERROR_INSUFFICIENT_BUFFER;
    std::memset(reinterpret_cast<BYTE*>(info) + sizeof size, 0, size - sizeof size);
    const SystemVersion& version = machine.Script().system;
    const bool nt = version.platformId == VER_PLATFORM_WIN32_NT;
    info->dwMajorVersion = version.major;
    info->dwMinorVersion = version.minor;
    info->dwPlatformId = version.platformId;
    // Windows 9x repeats the version in the build number's high word.
    info->dwBuildNumber = nt ? version.build : (version.major << 24) | (version.minor << 16) | version.build;
    if (nt && size == sizeof(OSVERSIONINFOEXW))
        reinterpret_cast<OSVERSIONINFOEXW*>(info)->wProductType = VER_NT_WORKSTATION;
    return NO_ERROR;
}

bool IsScenarioDrive(wchar_t letter) {
    return letter && WithMachine(false, [&](Machine& machine) { return machine.Drive(letter) != nullptr; });
}

// What the system would mount from the card's first sectors right now.
DWORD IdentifyVolume(Machine& machine, wchar_t letter, FatVolume& volume) {
    SimDisk* disk = machine.DiskOf(letter);
    if (machine.Faults().Fails(Request::kGetVolumeInformation) || disk->IsEmpty())
        return ERROR_NOT_READY;
    const auto read = [disk](std::uint32_t sector, std::uint8_t* buffer) {
        return disk->InRange(sector, 1) && disk->Store().Read(sector, 1, buffer) == NO_ERROR;
    };
    const std::optional<FatVolume> found = FindFatVolume(read);
    if (!found)
        return ERROR_UNRECOGNIZED_VOLUME;
    volume = *found;
    return NO_ERROR;
}

// The Windows folder, on the drive the scenario names, spelt as Wine spells it.
std::wstring WindowsFolder() {
    const wchar_t drive = WithMachine(L'C', [](Machine& machine) { return machine.Script().windowsDrive; });
    return std::wstring(1, drive) + L":\\windows";
}

// As GetWindowsDirectoryW answers: the length without the NUL when it fits,
// else the size it needs with the NUL.
UINT CopyFolder(const std::wstring& folder, LPWSTR buffer, UINT size) {
    const UINT length = static_cast<UINT>(folder.size());
    if (!buffer || size <= length)
        return length + 1;
    std::memcpy(buffer, folder.c_str(), (length + 1) * sizeof(wchar_t));
    return length;
}

DWORD CopyText(const std::wstring& text, LPWSTR buffer, DWORD size) {
    if (!buffer)
        return NO_ERROR;
    if (size <= text.size())
        return ERROR_BAD_LENGTH;
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return NO_ERROR;
}

} // namespace

BOOL WINAPI SimGetVersionExW(LPOSVERSIONINFOW info) {
    return Serve(FALSE, [&](Machine& machine, DWORD& error) {
        error = AnswerVersion(machine, info);
        machine.Log().Add("GetVersionExW", error == NO_ERROR);
        return error == NO_ERROR ? TRUE : FALSE;
    });
}

BOOL WINAPI SimGetVolumeInformationW(LPCWSTR root, LPWSTR name, DWORD nameSize, LPDWORD serial,
                                     LPDWORD maxComponent, LPDWORD flags, LPWSTR fileSystem,
                                     DWORD fileSystemSize) {
    const wchar_t letter = ParseDriveRoot(root);
    if (!IsScenarioDrive(letter))
        return ::GetVolumeInformationW(root, name, nameSize, serial, maxComponent, flags, fileSystem,
                                       fileSystemSize);
    return Serve(FALSE, [&](Machine& machine, DWORD& error) {
        FatVolume volume;
        error = IdentifyVolume(machine, letter, volume);
        if (error == NO_ERROR)
            error = CopyText(L"", name, nameSize);
        if (error == NO_ERROR)
            error = CopyText(volume.fat32 ? L"FAT32" : L"FAT", fileSystem, fileSystemSize);
        if (error == NO_ERROR) {
            if (serial)
                *serial = volume.serialNumber;
            if (maxComponent)
                *maxComponent = kMaxComponentLength;
            if (flags)
                *flags = kFatVolumeFlags;
        }
        machine.Log().Add("GetVolumeInformationW " + Narrow(root), error == NO_ERROR);
        return error == NO_ERROR ? TRUE : FALSE;
    });
}

UINT WINAPI SimGetDriveTypeW(LPCWSTR root) {
    const wchar_t letter = ParseDriveRoot(root);
    if (!IsScenarioDrive(letter))
        return ::GetDriveTypeW(root);
    return WithMachine(UINT(DRIVE_UNKNOWN), [&](Machine& machine) {
        machine.Log().Add("GetDriveTypeW " + Narrow(root));
        const DriveDescription* drive = machine.Drive(letter);
        return drive ? DriveTypeOf(*drive) : UINT(DRIVE_NO_ROOT_DIR);
    });
}

// A terminal server answers a program not marked as aware of it the user's own
// Windows folder; a scenario without one answers the system's.
UINT WINAPI SimGetWindowsDirectoryW(LPWSTR buffer, UINT size) {
    const std::wstring folder =
        WithMachine(std::wstring(), [](Machine& machine) { return machine.Script().userWindowsFolder; });
    if (folder.empty())
        return CopyFolder(WindowsFolder(), buffer, size);
    Record("GetWindowsDirectoryW " + Narrow(folder.c_str()));
    return CopyFolder(folder, buffer, size);
}

UINT WINAPI SimGetSystemWindowsDirectoryW(LPWSTR buffer, UINT size) {
    return CopyFolder(WindowsFolder(), buffer, size);
}

UINT WINAPI SimGetSystemDirectoryW(LPWSTR buffer, UINT size) {
    return CopyFolder(WindowsFolder() + L"\\system32", buffer, size);
}

// A path on a drive of the scenario lies on that drive's root; any other goes to the system.
BOOL WINAPI SimGetVolumePathNameW(LPCWSTR path, LPWSTR volumePath, DWORD size) {
    const wchar_t letter = path && path[0] && path[1] == L':' ? ParseDriveRoot(std::wstring(path, 2).c_str()) : 0;
    if (!IsScenarioDrive(letter))
        return ::GetVolumePathNameW(path, volumePath, size);
    const wchar_t root[] = {letter, L':', L'\\', L'\0'};
    return Serve(FALSE, [&](Machine& machine, DWORD& error) {
        error = volumePath && size > 3 ? NO_ERROR : ERROR_FILENAME_EXCED_RANGE;
        if (error == NO_ERROR)
            std::memcpy(volumePath, root, sizeof root);
        machine.Log().Add("GetVolumePathNameW " + Narrow(path), error == NO_ERROR);
        return error == NO_ERROR ? TRUE : FALSE;
    });
}

UINT WINAPI SimSetErrorMode(UINT mode) {
    Record("SetErrorMode " + Hex(mode));
    return ::SetErrorMode(mode);
}

// Logged only: the shell of the machine running the tests is told nothing.
void WINAPI SimSHChangeNotify(LONG eventId, UINT flags, LPCVOID item1, LPCVOID item2) {
    std::string line = "SHChangeNotify " + Hex(static_cast<ULONG>(eventId));
    const UINT type = flags & SHCNF_TYPE;
    for (LPCVOID item : {item1, item2}) {
        if (item && type == SHCNF_PATHW)
            line += " " + Narrow(static_cast<LPCWSTR>(item));
        else if (item && type == SHCNF_PATHA)
            line += " " + std::string(static_cast<LPCSTR>(item));
    }
    Record(line);
}
