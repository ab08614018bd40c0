#pragma once

#include <string>

// Windows releases, oldest first, as far as the import check tells them apart.
// XP x64 (NT 5.2, of the Server 2003 SP1 sources) is the first 64-bit Windows
// and has all that XP has.
enum class WindowsRelease { k2000, kXP, kXP64, kVista };

const char* ReleaseName(WindowsRelease release);

// What the current page of a function in the Windows API reference gives as its minimum
// supported client. That reference names nothing older than Windows XP for much of what
// Windows NT 3.x already had, gives Vista for the common controls' initialisation and gives
// no release at all for OLE Automation.
enum class PageSays { k2000, kXP, kVista, kNothing };

// An imported function with the oldest Windows that has it and where that was read.
struct KnownImport {
    const char* dll;      // as import tables spell it
    const char* function;
    WindowsRelease since; // what the check compares
    // The header its page in the Windows API reference is filed under
    // (learn.microsoft.com/windows/win32/api/<header>/nf-<header>-<function>),
    // or null for the C runtime, which that reference does not cover.
    const char* page;
    PageSays page_says;
    // Where `since` was read when the page does not give it, null when it does. Short
    // pointers, each naming its source:
    //   sdk2000 <path>   Platform SDK of April 2000, the reference of Windows 2000's time,
    //                    mirrored at library.thedatadungeon.com/msdn-2000-04/<path>.content.htm
    //   sdk1998 <path>   the same for June 1998: .../msdn-1998-06/<path>.content.htm
    //   allapi <name>    allapi.mentalis.org/apilist/<name>.shtml, which quotes that reference
    //   chappell <path>  geoffchappell.com/studies/windows/shell/<path>.htm
    //   wine <path>      that file of the Wine sources (github.com/wine-mirror/wine)
    //   msdn2012 <id>    the reference page of about 2012, msdn.microsoft.com/en-us/library/<id>(v=vs.85).aspx
    const char* elsewhere;
};

// Every line of the list, for checks on the list itself.
struct KnownImportList {
    const KnownImport* first;
    const KnownImport* last;
    const KnownImport* begin() const { return first; }
    const KnownImport* end() const { return last; }
};
KnownImportList AllKnownImports();

// The entry for a function of a DLL (names compared without regard to case),
// or null when the list does not know it.
const KnownImport* FindKnownImport(const std::string& dll, const std::string& function);
