// A tiny program that uses CARDHUB.DLL as the formatter does, for the
// process-mode tests. Its exit code tells how far it got: the last step
// returns the system's version (major * 100 + minor) as the program sees it.
#include <windows.h>

#include <cstring>
#include <string>

#include "dd_functions.h"

namespace {

enum Step { kNoLibrary = 2, kNoFunction, kDDFailed, kNoDisk, kWriteFailed, kNoVersion };

template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

} // namespace

int main() {
    wchar_t own[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring path(own, length);
    path.erase(path.find_last_of(L'\\') + 1);
    const HMODULE hub = ::LoadLibraryExW((path + L"CARDHUB.DLL").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!hub)
        return kNoLibrary;
    const auto sysInit = Resolve<DDSysInitFn>(hub, "DDSysInit");
    const auto init = Resolve<DDInitFn>(hub, "DDInit");
    const auto writePT = Resolve<DDTransferFn>(hub, "DDWritePT");
    const auto fini = Resolve<DDFiniFn>(hub, "DDFini");
    const auto sysFini = Resolve<DDSysFiniFn>(hub, "DDSysFini");
    if (!sysInit || !init || !writePT || !fini || !sysFini)
        return kNoFunction;

    std::uint8_t sector[512];
    std::memset(sector, 0xA5, sizeof sector);
    std::uint32_t handle = 0;
    if (sysInit() != 0 || init(&handle, 5) != 0 || writePT(sector, 1, 2, handle) != 0 || fini(handle) != 0 ||
        sysFini() != 0)
        return kDDFailed;

    const HANDLE disk = ::CreateFileW(L"\\\\.\\PhysicalDrive1", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_NO_BUFFERING, nullptr);
    if (disk == INVALID_HANDLE_VALUE)
        return kNoDisk;
    std::memset(sector, 0x5A, sizeof sector);
    DWORD done = 0;
    const bool written = ::SetFilePointer(disk, 512, nullptr, FILE_BEGIN) == 512 &&
                         ::WriteFile(disk, sector, sizeof sector, &done, nullptr) && done == sizeof sector;
    ::CloseHandle(disk);
    if (!written)
        return kWriteFailed;

    // The machine keeps answering after the library is freed.
    ::FreeLibrary(hub);
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!::GetVersionExW(&version))
        return kNoVersion;
    return static_cast<int>(version.dwMajorVersion * 100 + version.dwMinorVersion);
}
