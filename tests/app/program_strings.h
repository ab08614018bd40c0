#pragma once

#include <windows.h>

#include <string>

// A program file's resources read as data: its string table in this
// process's UI language, the way the program itself loads its texts.
class ProgramStrings {
public:
    explicit ProgramStrings(const std::wstring& path)
        : m_module(::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ProgramStrings(const ProgramStrings&) = delete;
    ProgramStrings& operator=(const ProgramStrings&) = delete;
    ~ProgramStrings() {
        if (m_module)
            ::FreeLibrary(m_module);
    }

    // The text, or empty when the id has none.
    std::wstring Get(UINT id) const {
        const wchar_t* text = nullptr;
        const int length = m_module ? ::LoadStringW(m_module, id, reinterpret_cast<LPWSTR>(&text), 0) : 0;
        return length > 0 ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
    }

    // The file as a resource module, or null when it cannot be read.
    HMODULE Module() const { return m_module; }

private:
    HMODULE m_module;
};
