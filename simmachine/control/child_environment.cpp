#include "child_environment.h"

#include <windows.h>

#include <cwchar>

namespace {

// The environment strings of this process, freed with it.
class EnvironmentStrings {
public:
    EnvironmentStrings() : m_strings(::GetEnvironmentStringsW()) {}
    EnvironmentStrings(const EnvironmentStrings&) = delete;
    EnvironmentStrings& operator=(const EnvironmentStrings&) = delete;
    ~EnvironmentStrings() {
        if (m_strings)
            ::FreeEnvironmentStringsW(m_strings);
    }
    const wchar_t* Get() const { return m_strings; }

private:
    wchar_t* m_strings;
};

bool Names(const wchar_t* entry, const std::wstring& name) {
    return _wcsnicmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == L'=';
}

} // namespace

std::wstring ChildEnvironment(const std::vector<std::pair<std::wstring, std::wstring>>& variables) {
    std::wstring block;
    const EnvironmentStrings strings;
    for (const wchar_t* entry = strings.Get(); entry && *entry; entry += std::wcslen(entry) + 1) {
        bool replaced = false;
        for (const auto& variable : variables)
            replaced = replaced || Names(entry, variable.first);
        if (!replaced)
            block.append(entry).push_back(L'\0');
    }
    for (const auto& [name, value] : variables)
        if (!value.empty())
            block.append(name).append(L"=").append(value).push_back(L'\0');
    block.push_back(L'\0');
    return block;
}
