#include "formatter_launch.h"

namespace {

constexpr wchar_t kFormatterName[] = L"\\CARDWELL.EXE";

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

} // namespace

std::optional<std::wstring> FormatterPath(const std::wstring& modulePath) {
    const std::size_t separator = modulePath.rfind(L'\\');
    if (separator == std::wstring::npos)
        return std::nullopt;
    std::wstring path = modulePath.substr(0, separator) + kFormatterName;
    if (path.size() >= kShellPathChars)
        return std::nullopt;
    return path;
}

std::wstring DriveArgument(const wchar_t* driveRoot) {
    std::wstring argument;
    for (std::size_t i = 0; i < 2 && driveRoot[i] != L'\0'; ++i)
        argument += driveRoot[i];
    return argument;
}

bool IsDriveRoot(const wchar_t* path) {
    return IsAsciiLetter(path[0]) && path[1] == L':' && path[2] == L'\\' && path[3] == L'\0';
}
