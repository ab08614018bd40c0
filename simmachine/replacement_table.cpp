#include <windows.h>
#include <shlobj.h>

#include "replacements.h"

namespace {

// The cast checks at compile time that a stand-in has the exact type of the call it replaces.
#define SIM_REPLACEMENT(dll, function) \
    ImportReplacement { dll, #function, reinterpret_cast<void*>(static_cast<decltype(::function)*>(&Sim##function)) }

const char kKernel32[] = "kernel32.dll";
const char kShell32[] = "shell32.dll";

} // namespace

const std::vector<ImportReplacement>& Replacements() {
    static const std::vector<ImportReplacement> replacements = {
        SIM_REPLACEMENT(kKernel32, CreateFileW),
        SIM_REPLACEMENT(kKernel32, CloseHandle),
        SIM_REPLACEMENT(kKernel32, SetFilePointer),
        SIM_REPLACEMENT(kKernel32, SetFilePointerEx),
        SIM_REPLACEMENT(kKernel32, ReadFile),
        SIM_REPLACEMENT(kKernel32, WriteFile),
        SIM_REPLACEMENT(kKernel32, DeviceIoControl),
        SIM_REPLACEMENT(kKernel32, GetVersionExW),
        SIM_REPLACEMENT(kKernel32, GetVolumeInformationW),
        SIM_REPLACEMENT(kKernel32, GetDriveTypeW),
        SIM_REPLACEMENT(kKernel32, SetErrorMode),
        SIM_REPLACEMENT(kKernel32, VirtualAlloc),
        SIM_REPLACEMENT(kKernel32, VirtualFree),
        SIM_REPLACEMENT(kKernel32, LoadLibraryW),
        SIM_REPLACEMENT(kKernel32, LoadLibraryExW),
        SIM_REPLACEMENT(kKernel32, GetProcAddress),
        SIM_REPLACEMENT(kKernel32, FreeLibrary),
        SIM_REPLACEMENT(kShell32, SHChangeNotify),
    };
    return replacements;
}
