#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text.h"
#include "unique_handle.h"

// A fresh folder under the system's temporary folder, removed with its files.
class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH];
        const DWORD length = ::GetTempPathW(MAX_PATH, base);
        for (unsigned attempt = ::GetTickCount(); m_path.empty() && length > 0 && length < MAX_PATH; ++attempt) {
            const std::wstring candidate = std::wstring(base, length) + L"simtest-" + std::to_wstring(attempt);
            if (::CreateDirectoryW(candidate.c_str(), nullptr))
                m_path = candidate;
            else if (::GetLastError() != ERROR_ALREADY_EXISTS)
                break;
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        if (m_path.empty())
            return;
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileW((m_path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do
                ::DeleteFileW((m_path + L"\\" + found.cFileName).c_str());
            while (::FindNextFileW(search, &found));
            ::FindClose(search);
        }
        ::RemoveDirectoryW(m_path.c_str());
    }

    bool IsValid() const { return !m_path.empty(); }
    std::wstring File(const wchar_t* name) const { return m_path + L"\\" + name; }
    // The same in UTF-8, for scenario texts.
    std::string FileText(const wchar_t* name) const { return Narrow(File(name).c_str()); }

private:
    std::wstring m_path;
};

// Whole test files, read and written with the real file calls.
inline bool WriteBytes(const std::wstring& path, const std::vector<std::uint8_t>& data) {
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
    DWORD done = 0;
    return file.IsValid() && ::WriteFile(file.Get(), data.data(), static_cast<DWORD>(data.size()), &done, nullptr) &&
           done == data.size();
}

inline std::vector<std::uint8_t> ReadBytes(const std::wstring& path) {
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file.IsValid() || !::GetFileSizeEx(file.Get(), &size))
        return {};
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size.QuadPart));
    DWORD done = 0;
    if (!data.empty() && !::ReadFile(file.Get(), data.data(), static_cast<DWORD>(data.size()), &done, nullptr))
        return {};
    data.resize(done);
    return data;
}
