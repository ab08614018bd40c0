#include "file_io.h"

#include "unique_handle.h"

namespace {
constexpr DWORD kMaxTextFile = 1 << 20;
}

DWORD SeekTo(HANDLE file, std::uint64_t offset) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ? NO_ERROR : ::GetLastError();
}

DWORD ReadExactly(HANDLE file, void* out, DWORD bytes) {
    DWORD done = 0;
    if (!::ReadFile(file, out, bytes, &done, nullptr))
        return ::GetLastError();
    return done == bytes ? NO_ERROR : ERROR_HANDLE_EOF;
}

DWORD WriteExactly(HANDLE file, const void* in, DWORD bytes) {
    DWORD done = 0;
    if (!::WriteFile(file, in, bytes, &done, nullptr))
        return ::GetLastError();
    return done == bytes ? NO_ERROR : ERROR_DISK_FULL;
}

DWORD ReadMessage(HANDLE pipe, std::string& message) {
    message.clear();
    char buffer[4096];
    for (;;) {
        DWORD done = 0;
        const BOOL whole = ::ReadFile(pipe, buffer, sizeof buffer, &done, nullptr);
        message.append(buffer, done);
        if (whole)
            return NO_ERROR;
        if (::GetLastError() != ERROR_MORE_DATA)
            return ::GetLastError();
    }
}

bool ReadWholeFile(const std::wstring& path, std::string& text) {
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file.IsValid() || !::GetFileSizeEx(file.Get(), &size) || size.QuadPart > kMaxTextFile)
        return false;
    text.assign(static_cast<std::size_t>(size.QuadPart), '\0');
    return text.empty() || ReadExactly(file.Get(), &text[0], static_cast<DWORD>(text.size())) == NO_ERROR;
}
