#include "scratch_key.h"

#include <shlwapi.h>

#include <algorithm>
#include <vector>

#include "registry_walk.h"
#include "unique_reg_key.h"

ScratchKey::ScratchKey(const std::wstring& name)
    : m_name(name), m_path(L"Software\\CardwellTests\\" + name) {
    ::SHDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
}

ScratchKey::~ScratchKey() {
    ::SHDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
}

std::wstring ScratchKey::Script(const std::wstring& body) const {
    return L"HKCU { NoRemove Software { NoRemove CardwellTests { NoRemove '" + m_name + L"' {\n" + body +
           L"\n} } } }";
}

std::wstring ScratchKey::Dump() const {
    std::vector<std::wstring> lines;
    WalkRegistry(HKEY_CURRENT_USER, m_path, [&](const RegistryEntry& entry) {
        const std::wstring key = entry.keyPath.empty() ? L"." : entry.keyPath;
        if (!entry.isValue) {
            lines.push_back(key);
            return;
        }
        std::wstring line = key + L": " + (entry.name.empty() ? L"@" : entry.name) + L" = ";
        if (entry.type == REG_SZ)
            line += StringOf(entry);
        else if (entry.type == REG_DWORD && entry.data.size() == sizeof(DWORD))
            line += L"#" + std::to_wstring(*reinterpret_cast<const DWORD*>(entry.data.data()));
        else
            line += L"?type " + std::to_wstring(entry.type);
        lines.push_back(line);
    });
    std::sort(lines.begin(), lines.end());
    std::wstring dump;
    for (const std::wstring& line : lines)
        dump += line + L"\n";
    return dump;
}

bool ScratchKey::Write(const std::wstring& subkey, const wchar_t* name, const std::wstring& value) const {
    UniqueRegKey key;
    std::wstring path = m_path + L"\\" + subkey;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.Receive(),
                          nullptr) != ERROR_SUCCESS)
        return false;
    return ::RegSetValueExW(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}
