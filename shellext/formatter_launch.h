#pragma once

#include <cstddef>
#include <optional>
#include <string>

// What the context menu's command starts: the formatter beside this module,
// for the selected drive.

// Paths of the shell's fixed-size buffers, terminator included.
constexpr std::size_t kShellPathChars = 260;

// "<folder>\CARDWELL.EXE" for the module at modulePath; nothing when the module
// path has no folder or the result would not fit kShellPathChars, for a cut
// path could name another program.
std::optional<std::wstring> FormatterPath(const std::wstring& modulePath);

// The formatter's argument for a drive root: its letter and colon, "E:"; a
// shorter path gives what it has.
std::wstring DriveArgument(const wchar_t* driveRoot);

// "E:\" or "e:\": an ASCII letter, a colon and a backslash, nothing more.
bool IsDriveRoot(const wchar_t* path);
