#include "device_path.h"

#include <cwctype>

#include "scenario.h"
#include "text.h"

namespace {

constexpr std::wstring_view kPhysicalDrive = L"PhysicalDrive";
constexpr std::wstring_view kVolumeName = L"Volume";

// Prefixes that reach devices, after the device namespaces "\\.\" and "\\?\".
const wchar_t* const kDeviceNames[] = {L"PhysicalDrive", L"Harddisk", L"Volume{", L"GLOBALROOT", L"CdRom",
                                       L"Tape", L"Disk"};

bool StartsWithNoCase(std::wstring_view text, std::wstring_view head) {
    return head.size() <= text.size() && EqualsNoCase(text.substr(0, head.size()), head);
}

bool IsDeviceName(std::wstring_view name) {
    for (const wchar_t* device : kDeviceNames)
        if (StartsWithNoCase(name, device))
            return true;
    return false;
}

bool ParseDiskNumber(std::wstring_view digits, unsigned& number) {
    if (digits.empty() || digits.size() > 2)
        return false;
    number = 0;
    for (wchar_t c : digits) {
        if (!std::iswdigit(c))
            return false;
        number = number * 10 + static_cast<unsigned>(c - L'0');
    }
    return number <= kMaxDiskNumber;
}

// "#{" ... "}" that ends an interface path.
constexpr std::size_t kInterfaceTail = 39;

} // namespace

bool IsInterfacePath(std::wstring_view path) {
    const bool device = StartsWithNoCase(path, L"\\\\?\\") || StartsWithNoCase(path, L"\\\\.\\");
    return device && path.size() > 4 + kInterfaceTail && path[path.size() - kInterfaceTail] == L'#' &&
           IsBracedGuid(path.substr(path.size() - kInterfaceTail + 1));
}

DevicePath ParseDevicePath(const wchar_t* path) {
    DevicePath result;
    if (!path)
        return result;
    std::wstring normal(path);
    for (wchar_t& c : normal)
        if (c == L'/')
            c = L'\\';
    const bool dot = StartsWithNoCase(normal, L"\\\\.\\");
    if (!dot && !StartsWithNoCase(normal, L"\\\\?\\"))
        return result;
    const std::wstring_view name = std::wstring_view(normal).substr(4);
    if (IsInterfacePath(path)) {
        // As given: an instance ID's '/' stays in its interface path.
        result.kind = DevicePath::kInterface;
        result.path = path;
    } else if (name.size() == 2 && std::iswalpha(name[0]) && name[1] == L':') {
        result.kind = DevicePath::kVolume;
        result.letter = static_cast<wchar_t>(std::towupper(name[0]));
    } else if (StartsWithNoCase(name, kVolumeName) && IsBracedGuid(name.substr(kVolumeName.size()))) {
        // Without the trailing backslash: with it, the name is the volume's root folder.
        result.kind = DevicePath::kVolumeName;
        result.guid = name.substr(kVolumeName.size());
    } else if (StartsWithNoCase(name, kPhysicalDrive) &&
               ParseDiskNumber(name.substr(kPhysicalDrive.size()), result.disk)) {
        result.kind = DevicePath::kDisk;
    } else if (dot && EqualsNoCase(name, L"vwin32")) {
        result.kind = DevicePath::kVwin32;
    } else if (dot || IsDeviceName(name)) {
        result.kind = DevicePath::kOther;
    }
    return result;
}

wchar_t ParseDriveRoot(const wchar_t* root) {
    if (!root || !std::iswalpha(root[0]) || root[1] != L':' || (root[2] != L'\0' && (root[2] != L'\\' || root[3] != L'\0')))
        return 0;
    return static_cast<wchar_t>(std::towupper(root[0]));
}
