#pragma once

#include <string>

// Windows releases, oldest first, as far as the import check tells them apart.
enum class WindowsRelease { k2000, kXP, kVista };

const char* ReleaseName(WindowsRelease release);

// An imported function with the oldest Windows that has it.
struct KnownImport {
    const char* dll;
    const char* function;
    WindowsRelease since;
    // Where that was read: the header of its page in the Windows API reference
    // (learn.microsoft.com/windows/win32/api/<header>/nf-<header>-<function>),
    // or "msvcrt" for the C runtime that ships with the system.
    const char* source;
};

// The entry for a function of a DLL (names compared without regard to case),
// or null when the list does not know it.
const KnownImport* FindKnownImport(const std::string& dll, const std::string& function);
