// sim_probe.dll: see probe_library.h.
#include "probe_library.h"

#include <type_traits>

#define PROBE_EXPORT extern "C" __declspec(dllexport)

PROBE_EXPORT BOOL __cdecl ProbeVolumeName(const char* mountPoint, char* name, DWORD size) {
    return ::GetVolumeNameForVolumeMountPointA(mountPoint, name, size);
}

PROBE_EXPORT HANDLE __cdecl ProbeOpen(const char* path) {
    return ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
}

PROBE_EXPORT BOOL __cdecl ProbeControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                                       DWORD* returned) {
    return ::DeviceIoControl(device, code, in, inSize, out, outSize, returned, nullptr);
}

PROBE_EXPORT DWORD __cdecl ProbeSeek(HANDLE device, LONG low, LONG* high) {
    return ::SetFilePointer(device, low, high, FILE_BEGIN);
}

PROBE_EXPORT BOOL __cdecl ProbeRead(HANDLE device, void* buffer, DWORD bytes, DWORD* done) {
    return ::ReadFile(device, buffer, bytes, done, nullptr);
}

PROBE_EXPORT BOOL __cdecl ProbeWrite(HANDLE device, const void* buffer, DWORD bytes, DWORD* done) {
    return ::WriteFile(device, buffer, bytes, done, nullptr);
}

PROBE_EXPORT BOOL __cdecl ProbeClose(HANDLE handle) {
    return ::CloseHandle(handle);
}

static_assert(std::is_same_v<decltype(&ProbeVolumeName), ProbeVolumeNameFn> &&
                  std::is_same_v<decltype(&ProbeOpen), ProbeOpenFn> &&
                  std::is_same_v<decltype(&ProbeControl), ProbeControlFn> &&
                  std::is_same_v<decltype(&ProbeSeek), ProbeSeekFn> &&
                  std::is_same_v<decltype(&ProbeRead), ProbeReadFn> &&
                  std::is_same_v<decltype(&ProbeWrite), ProbeWriteFn> &&
                  std::is_same_v<decltype(&ProbeClose), ProbeCloseFn>,
              "the exports match what the tests resolve");
