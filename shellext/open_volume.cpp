#include "open_volume.h"

#include <cwchar>

#include "formatter_launch.h"

namespace SdManager {

UniqueHandle OpenVolume(const wchar_t* root) {
    wchar_t name[kShellPathChars] = {};
    if (!::GetVolumeNameForVolumeMountPointW(root, name, kShellPathChars))
        return UniqueHandle();
    // The GUID name ends in a backslash, which would open the volume's root folder.
    const std::size_t length = std::wcslen(name);
    if (length > 0 && name[length - 1] == L'\\')
        name[length - 1] = L'\0';
    return UniqueHandle(::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_NO_BUFFERING, nullptr));
}

} // namespace SdManager
