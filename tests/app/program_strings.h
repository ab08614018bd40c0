#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "string_table.h"
#include "text.h"

// A program file's resources read as data: its string table in this
// process's UI language, the way the program itself loads its texts, or in a
// language named.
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

    // The text in that language alone, without the loader's fallback; empty
    // when the language has no text for the id.
    std::wstring Get(UINT id, LANGID language) const {
        const std::vector<std::uint8_t> block = Resource(6 /* RT_STRING */, StringBlockOf(id), language);
        return block.empty() ? std::wstring() : Widen(ParseStringBlock(block)[id % 16]);
    }

    // The bytes of one resource in that language alone; empty when it has none.
    std::vector<std::uint8_t> Resource(UINT type, UINT id, LANGID language) const {
        // The finder falls back to other languages; the list of languages does not.
        Wanted wanted = {language, false};
        if (!m_module || !::EnumResourceLanguagesW(m_module, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(id), &Listed,
                                                   reinterpret_cast<LONG_PTR>(&wanted)) || !wanted.listed)
            return std::vector<std::uint8_t>();
        const HRSRC found = ::FindResourceExW(m_module, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(id), language);
        const HGLOBAL loaded = found ? ::LoadResource(m_module, found) : nullptr;
        const auto* bytes = static_cast<const std::uint8_t*>(loaded ? ::LockResource(loaded) : nullptr);
        return bytes ? std::vector<std::uint8_t>(bytes, bytes + ::SizeofResource(m_module, found))
                     : std::vector<std::uint8_t>();
    }

    // The file as a resource module, or null when it cannot be read.
    HMODULE Module() const { return m_module; }

private:
    struct Wanted {
        LANGID language;
        bool listed;
    };
    static BOOL CALLBACK Listed(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR parameter) {
        Wanted& wanted = *reinterpret_cast<Wanted*>(parameter);
        wanted.listed = wanted.listed || language == wanted.language;
        return TRUE;
    }

    HMODULE m_module;
};
