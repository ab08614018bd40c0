#include "test_files.h"

#include <windows.h>

std::wstring OwnPath() {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    return std::wstring(path, length);
}

std::wstring OwnFolder() {
    std::wstring folder = OwnPath();
    folder.erase(folder.find_last_of(L'\\') + 1);
    return folder;
}

std::wstring DistributionFolder() {
    std::wstring folder = OwnFolder();
    // bin\ and dist\ share the build folder.
    folder.erase(folder.find_last_of(L'\\', folder.size() - 2) + 1);
    return folder + L"dist\\";
}
