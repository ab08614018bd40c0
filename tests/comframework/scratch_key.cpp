#include "scratch_key.h"

#include <shlwapi.h>

#include <algorithm>
#include <vector>

#include "unique_reg_key.h"

namespace {

void DumpKey(HKEY key, const std::wstring& path, std::vector<std::wstring>* lines) {
    lines->push_back(path);
    for (DWORD index = 0;; ++index) {
        wchar_t name[16384];
        DWORD nameLength = 16384;
        BYTE data[4096];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        if (::RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
            break;
        std::wstring line = path + L": " + (nameLength == 0 ? L"@" : name) + L" = ";
        if (type == REG_SZ)
            line.append(reinterpret_cast<const wchar_t*>(data), dataSize / sizeof(wchar_t) - 1);
        else if (type == REG_DWORD)
            line += L"#" + std::to_wstring(*reinterpret_cast<const DWORD*>(data));
        else
            line += L"?type " + std::to_wstring(type);
        lines->push_back(line);
    }
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (::RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        UniqueRegKey subkey;
        if (::RegOpenKeyExW(key, name, 0, KEY_READ, subkey.Receive()) == ERROR_SUCCESS)
            DumpKey(subkey.Get(), path == L"." ? name : path + L"\\" + name, lines);
    }
}

} // namespace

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
    UniqueRegKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return std::wstring();
    std::vector<std::wstring> lines;
    DumpKey(key.Get(), L".", &lines);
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
