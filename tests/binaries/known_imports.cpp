// Every function a shipped binary may import, one line each with where its
// first Windows release was read. A new import needs a new line here.
#include "known_imports.h"

#include <cctype>

namespace {

using W = WindowsRelease;

constexpr KnownImport kKnownImports[] = {
    // kernel32.dll
    {"KERNEL32.dll", "CloseHandle", W::k2000, "handleapi"},
    {"KERNEL32.dll", "CreateFileMappingW", W::k2000, "memoryapi"},
    {"KERNEL32.dll", "CreateFileW", W::k2000, "fileapi"},
    {"KERNEL32.dll", "CreateMutexW", W::k2000, "synchapi"},
    {"KERNEL32.dll", "CreateSemaphoreW", W::k2000, "synchapi"},
    {"KERNEL32.dll", "DeleteCriticalSection", W::k2000, "synchapi"},
    {"KERNEL32.dll", "DeviceIoControl", W::k2000, "ioapiset"},
    {"KERNEL32.dll", "EnterCriticalSection", W::k2000, "synchapi"},
    {"KERNEL32.dll", "FreeLibrary", W::k2000, "libloaderapi"},
    {"KERNEL32.dll", "GetCommandLineW", W::k2000, "processenv"},
    {"KERNEL32.dll", "GetCurrentThreadId", W::k2000, "processthreadsapi"},
    {"KERNEL32.dll", "GetLastError", W::k2000, "errhandlingapi"},
    {"KERNEL32.dll", "GetModuleFileNameW", W::k2000, "libloaderapi"},
    {"KERNEL32.dll", "GetModuleHandleA", W::k2000, "libloaderapi"},
    {"KERNEL32.dll", "GetModuleHandleW", W::k2000, "libloaderapi"},
    {"KERNEL32.dll", "GetProcAddress", W::k2000, "libloaderapi"},
    {"KERNEL32.dll", "GetStartupInfoW", W::k2000, "processthreadsapi"},
    {"KERNEL32.dll", "GetSystemDirectoryW", W::k2000, "sysinfoapi"},
    {"KERNEL32.dll", "GetVersionExW", W::k2000, "sysinfoapi"},
    {"KERNEL32.dll", "GetVolumeInformationW", W::k2000, "fileapi"},
    {"KERNEL32.dll", "InitializeCriticalSection", W::k2000, "synchapi"},
    {"KERNEL32.dll", "IsDBCSLeadByteEx", W::k2000, "winnls"},
    {"KERNEL32.dll", "LeaveCriticalSection", W::k2000, "synchapi"},
    {"KERNEL32.dll", "LoadLibraryA", W::k2000, "libloaderapi"},
    {"KERNEL32.dll", "LoadLibraryExW", W::k2000, "libloaderapi"},
    {"KERNEL32.dll", "LoadLibraryW", W::k2000, "libloaderapi"},
    {"KERNEL32.dll", "LocalFree", W::k2000, "winbase"},
    {"KERNEL32.dll", "MapViewOfFile", W::k2000, "memoryapi"},
    {"KERNEL32.dll", "MultiByteToWideChar", W::k2000, "stringapiset"},
    {"KERNEL32.dll", "ReadFile", W::k2000, "fileapi"},
    {"KERNEL32.dll", "ReleaseSemaphore", W::k2000, "synchapi"},
    {"KERNEL32.dll", "SetErrorMode", W::k2000, "errhandlingapi"},
    {"KERNEL32.dll", "SetFilePointer", W::k2000, "fileapi"},
    {"KERNEL32.dll", "SetLastError", W::k2000, "errhandlingapi"},
    {"KERNEL32.dll", "SetUnhandledExceptionFilter", W::k2000, "errhandlingapi"},
    {"KERNEL32.dll", "Sleep", W::k2000, "synchapi"},
    {"KERNEL32.dll", "TlsAlloc", W::k2000, "processthreadsapi"},
    {"KERNEL32.dll", "TlsFree", W::k2000, "processthreadsapi"},
    {"KERNEL32.dll", "TlsGetValue", W::k2000, "processthreadsapi"},
    {"KERNEL32.dll", "TlsSetValue", W::k2000, "processthreadsapi"},
    {"KERNEL32.dll", "UnmapViewOfFile", W::k2000, "memoryapi"},
    {"KERNEL32.dll", "VirtualAlloc", W::k2000, "memoryapi"},
    {"KERNEL32.dll", "VirtualFree", W::k2000, "memoryapi"},
    {"KERNEL32.dll", "VirtualProtect", W::k2000, "memoryapi"},
    {"KERNEL32.dll", "VirtualQuery", W::k2000, "memoryapi"},
    {"KERNEL32.dll", "WaitForSingleObject", W::k2000, "synchapi"},
    {"KERNEL32.dll", "WideCharToMultiByte", W::k2000, "stringapiset"},
    {"KERNEL32.dll", "WriteFile", W::k2000, "fileapi"},
    // Brought in by the posix thread runtime; known so that the check names them.
    {"KERNEL32.dll", "AddVectoredExceptionHandler", W::kXP, "errhandlingapi"},
    {"KERNEL32.dll", "RemoveVectoredExceptionHandler", W::kXP, "errhandlingapi"},
    {"KERNEL32.dll", "GetTickCount64", W::kVista, "sysinfoapi"},

    // user32.dll
    {"USER32.dll", "DispatchMessageW", W::k2000, "winuser"},
    {"USER32.dll", "GetMessageW", W::k2000, "winuser"},
    {"USER32.dll", "IsWindow", W::k2000, "winuser"},
    {"USER32.dll", "LoadStringW", W::k2000, "winuser"},
    {"USER32.dll", "MessageBoxW", W::k2000, "winuser"},
    {"USER32.dll", "SetForegroundWindow", W::k2000, "winuser"},
    {"USER32.dll", "TranslateMessage", W::k2000, "winuser"},

    // shell32.dll
    {"SHELL32.dll", "CommandLineToArgvW", W::k2000, "shellapi"},
    {"SHELL32.dll", "SHChangeNotify", W::k2000, "shlobj_core"},

    // msvcrt.dll: the C runtime every Windows since 2000 carries.
    {"msvcrt.dll", "__mb_cur_max", W::k2000, "msvcrt"},
    {"msvcrt.dll", "__p__commode", W::k2000, "msvcrt"},
    {"msvcrt.dll", "__p__fmode", W::k2000, "msvcrt"},
    {"msvcrt.dll", "__p__wcmdln", W::k2000, "msvcrt"},
    {"msvcrt.dll", "__set_app_type", W::k2000, "msvcrt"},
    {"msvcrt.dll", "__setusermatherr", W::k2000, "msvcrt"},
    {"msvcrt.dll", "__wgetmainargs", W::k2000, "msvcrt"},
    {"msvcrt.dll", "__winitenv", W::k2000, "msvcrt"},
    {"msvcrt.dll", "_amsg_exit", W::k2000, "msvcrt"},
    {"msvcrt.dll", "_cexit", W::k2000, "msvcrt"},
    {"msvcrt.dll", "_close", W::k2000, "msvcrt"},
    {"msvcrt.dll", "_errno", W::k2000, "msvcrt"},
    {"msvcrt.dll", "_initterm", W::k2000, "msvcrt"},
    {"msvcrt.dll", "_iob", W::k2000, "msvcrt"},
    {"msvcrt.dll", "_onexit", W::k2000, "msvcrt"},
    {"msvcrt.dll", "_read", W::k2000, "msvcrt"},
    {"msvcrt.dll", "abort", W::k2000, "msvcrt"},
    {"msvcrt.dll", "atoi", W::k2000, "msvcrt"},
    {"msvcrt.dll", "calloc", W::k2000, "msvcrt"},
    {"msvcrt.dll", "exit", W::k2000, "msvcrt"},
    {"msvcrt.dll", "fprintf", W::k2000, "msvcrt"},
    {"msvcrt.dll", "fputc", W::k2000, "msvcrt"},
    {"msvcrt.dll", "fputs", W::k2000, "msvcrt"},
    {"msvcrt.dll", "fputwc", W::k2000, "msvcrt"},
    {"msvcrt.dll", "free", W::k2000, "msvcrt"},
    {"msvcrt.dll", "fwprintf", W::k2000, "msvcrt"},
    {"msvcrt.dll", "fwrite", W::k2000, "msvcrt"},
    {"msvcrt.dll", "localeconv", W::k2000, "msvcrt"},
    {"msvcrt.dll", "malloc", W::k2000, "msvcrt"},
    {"msvcrt.dll", "memchr", W::k2000, "msvcrt"},
    {"msvcrt.dll", "memcmp", W::k2000, "msvcrt"},
    {"msvcrt.dll", "memcpy", W::k2000, "msvcrt"},
    {"msvcrt.dll", "memmove", W::k2000, "msvcrt"},
    {"msvcrt.dll", "memset", W::k2000, "msvcrt"},
    {"msvcrt.dll", "realloc", W::k2000, "msvcrt"},
    {"msvcrt.dll", "setlocale", W::k2000, "msvcrt"},
    {"msvcrt.dll", "signal", W::k2000, "msvcrt"},
    {"msvcrt.dll", "strchr", W::k2000, "msvcrt"},
    {"msvcrt.dll", "strcmp", W::k2000, "msvcrt"},
    {"msvcrt.dll", "strerror", W::k2000, "msvcrt"},
    {"msvcrt.dll", "strlen", W::k2000, "msvcrt"},
    {"msvcrt.dll", "strncmp", W::k2000, "msvcrt"},
    {"msvcrt.dll", "time", W::k2000, "msvcrt"},
    {"msvcrt.dll", "towlower", W::k2000, "msvcrt"},
    {"msvcrt.dll", "towupper", W::k2000, "msvcrt"},
    {"msvcrt.dll", "vfprintf", W::k2000, "msvcrt"},
    {"msvcrt.dll", "wcscmp", W::k2000, "msvcrt"},
    {"msvcrt.dll", "wcslen", W::k2000, "msvcrt"},
};

bool SameName(const char* a, const std::string& b) {
    std::size_t i = 0;
    for (; a[i] != '\0' && i < b.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return a[i] == '\0' && i == b.size();
}

} // namespace

const char* ReleaseName(WindowsRelease release) {
    switch (release) {
    case W::k2000: return "Windows 2000";
    case W::kXP: return "Windows XP";
    case W::kVista: return "Windows Vista";
    }
    return "?";
}

const KnownImport* FindKnownImport(const std::string& dll, const std::string& function) {
    for (const KnownImport& known : kKnownImports)
        if (SameName(known.dll, dll) && function == known.function)
            return &known;
    return nullptr;
}
