#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Whole transfers on real files: NO_ERROR, or why not.
DWORD SeekTo(HANDLE file, std::uint64_t offset);
DWORD ReadExactly(HANDLE file, void* out, DWORD bytes);
DWORD WriteExactly(HANDLE file, const void* in, DWORD bytes);
// One whole message from a pipe in message mode, however long.
DWORD ReadMessage(HANDLE pipe, std::string& message);

// Reads a whole small file (a scenario); false if it cannot.
bool ReadWholeFile(const std::wstring& path, std::string& text);
