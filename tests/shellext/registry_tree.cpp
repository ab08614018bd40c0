#include "registry_tree.h"

#include <vector>

#include "unique_reg_key.h"

namespace {

std::wstring ValueLine(const std::wstring& path, const std::wstring& name, DWORD type, const BYTE* data,
                       DWORD bytes) {
    std::wstring line = path + L" [" + name + L"] = ";
    if (type != REG_SZ)
        return line + std::to_wstring(type);
    std::wstring text(reinterpret_cast<const wchar_t*>(data), bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return line + L"s " + text;
}

void ReadKey(HKEY key, const std::wstring& path, RegistryLines& lines) {
    lines.insert(path);
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameChars = 256;
        DWORD type = 0;
        std::vector<BYTE> data(4096);
        DWORD bytes = static_cast<DWORD>(data.size());
        if (::RegEnumValueW(key, index, name, &nameChars, nullptr, &type, data.data(), &bytes) != ERROR_SUCCESS)
            break;
        lines.insert(ValueLine(path, std::wstring(name, nameChars), type, data.data(), bytes));
    }
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameChars = 256;
        if (::RegEnumKeyExW(key, index, name, &nameChars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        UniqueRegKey subkey;
        if (::RegOpenKeyExW(key, name, 0, KEY_READ, subkey.Receive()) == ERROR_SUCCESS)
            ReadKey(subkey.Get(), path + L"\\" + name, lines);
    }
}

} // namespace

RegistryLines ReadRegistryTree(HKEY root, const std::wstring& path) {
    RegistryLines lines;
    UniqueRegKey key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Receive()) == ERROR_SUCCESS)
        ReadKey(key.Get(), path, lines);
    return lines;
}

bool KeyExists(HKEY root, const std::wstring& path) {
    UniqueRegKey key;
    return ::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
}
