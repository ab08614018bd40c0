#pragma once

#include <cstdint>
#include <string>

#include "unique_handle.h"

// Files outside the machine that a scenario or a test names: image files,
// saved images, the log. Only plain files on a drive letter pass, so that no
// name can lead a write to a disk or a block device.

// A Unix path ("/tmp/x") in the form Wine maps it to ("Z:\tmp\x"); other paths unchanged.
std::wstring HostPath(const std::wstring& path);

// The full path when it names a plain file location: a drive letter, no
// device namespace, nothing under the device trees \dev, \proc or \sys.
// Empty otherwise.
std::wstring PlainFilePath(const std::wstring& path);

// True if the file exists and is a regular file; Wine refuses to describe
// device files, symbolic links to them included.
bool IsRegularFile(const std::wstring& fullPath, std::uint64_t& size);

// Creates a plain file, or empties an existing regular one, for writing; an
// invalid handle when the path is refused or cannot be opened.
UniqueHandle CreatePlainFile(const std::wstring& path);
