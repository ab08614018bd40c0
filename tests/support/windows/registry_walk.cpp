#include "registry_walk.h"

#include "unique_reg_key.h"

namespace {

// Longest names the registry allows: 255 characters for a key, 16,383 for a value.
constexpr DWORD kKeyNameChars = 256;
constexpr DWORD kValueNameChars = 16384;
constexpr DWORD kValueBytes = 4096;

void WalkKey(HKEY key, const std::wstring& path, const std::function<void(const RegistryEntry&)>& visit) {
    RegistryEntry entry;
    entry.keyPath = path;
    visit(entry);
    entry.isValue = true;
    std::vector<wchar_t> name(kValueNameChars);
    for (DWORD index = 0;; ++index) {
        DWORD nameChars = kValueNameChars;
        DWORD bytes = kValueBytes;
        entry.data.assign(kValueBytes, 0);
        if (::RegEnumValueW(key, index, name.data(), &nameChars, nullptr, &entry.type, entry.data.data(), &bytes) !=
            ERROR_SUCCESS)
            break;
        entry.name.assign(name.data(), nameChars);
        entry.data.resize(bytes);
        visit(entry);
    }
    for (DWORD index = 0;; ++index) {
        wchar_t subkeyName[kKeyNameChars];
        DWORD nameChars = kKeyNameChars;
        if (::RegEnumKeyExW(key, index, subkeyName, &nameChars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        UniqueRegKey subkey;
        if (::RegOpenKeyExW(key, subkeyName, 0, KEY_READ, subkey.Receive()) == ERROR_SUCCESS)
            WalkKey(subkey.Get(), path.empty() ? subkeyName : path + L"\\" + subkeyName, visit);
    }
}

} // namespace

bool WalkRegistry(HKEY root, const std::wstring& path, const std::function<void(const RegistryEntry&)>& visit) {
    UniqueRegKey key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    WalkKey(key.Get(), std::wstring(), visit);
    return true;
}

std::wstring StringOf(const RegistryEntry& value) {
    std::wstring text(reinterpret_cast<const wchar_t*>(value.data.data()), value.data.size() / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}
