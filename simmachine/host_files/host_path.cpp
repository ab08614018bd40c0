#include "host_path.h"

#include <windows.h>

#include <cwctype>
#include <vector>

#include "text.h"

namespace {

const wchar_t* const kDeviceTrees[] = {L"dev", L"proc", L"sys"};

bool IsDeviceTree(const std::wstring& component) {
    for (const wchar_t* tree : kDeviceTrees)
        if (EqualsNoCase(component, tree))
            return true;
    return false;
}

} // namespace

std::wstring HostPath(const std::wstring& path) {
    if (path.empty() || path[0] != L'/')
        return path;
    std::wstring out = L"Z:" + path;
    for (wchar_t& c : out)
        if (c == L'/')
            c = L'\\';
    return out;
}

std::wstring PlainFilePath(const std::wstring& path) {
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::vector<wchar_t> buffer(size);
    const DWORD length = ::GetFullPathNameW(path.c_str(), size, buffer.data(), nullptr);
    if (length == 0 || length >= size)
        return {};
    const std::wstring full(buffer.data(), length);
    // "X:\name": anything else is a device, a UNC share or a namespace prefix.
    if (full.size() < 4 || !std::iswalpha(full[0]) || full[1] != L':' || full[2] != L'\\')
        return {};
    const std::wstring first = full.substr(3, full.find(L'\\', 3) - 3);
    return IsDeviceTree(first) ? std::wstring() : full;
}

bool IsRegularFile(const std::wstring& fullPath, std::uint64_t& size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(fullPath.c_str(), GetFileExInfoStandard, &data))
        return false;
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return false;
    size = (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

UniqueHandle CreatePlainFile(const std::wstring& path) {
    const std::wstring full = PlainFilePath(HostPath(path));
    if (full.empty()) {
        ::SetLastError(ERROR_INVALID_NAME);
        return UniqueHandle();
    }
    // A name Wine cannot describe may be a link to a device: only absent or regular files are opened.
    DWORD disposition = TRUNCATE_EXISTING;
    std::uint64_t size = 0;
    if (!IsRegularFile(full, size)) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) {
            ::SetLastError(error == ERROR_PATH_NOT_FOUND ? error : ERROR_ACCESS_DENIED);
            return UniqueHandle();
        }
        disposition = CREATE_NEW;
    }
    UniqueHandle file(::CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
    if (file.IsValid() && ::GetFileType(file.Get()) != FILE_TYPE_DISK) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return UniqueHandle();
    }
    return file;
}
