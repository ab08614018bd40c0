#pragma once

#include <windows.h>

// A library that reaches the system only through its own imports of
// kernel32, as the card command library does: each export makes the one
// system call named beside its type.
constexpr wchar_t kProbeLibraryName[] = L"sim_probe.dll";

extern "C" {
typedef BOOL(__cdecl* ProbeVolumeNameFn)(const char* mountPoint, char* name, DWORD size); // GetVolumeNameForVolumeMountPointA
typedef HANDLE(__cdecl* ProbeOpenFn)(const char* path); // CreateFileA, read and write, shared, existing
typedef BOOL(__cdecl* ProbeControlFn)(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                                      DWORD* returned); // DeviceIoControl
typedef DWORD(__cdecl* ProbeSeekFn)(HANDLE device, LONG low, LONG* high); // SetFilePointer from the start
typedef BOOL(__cdecl* ProbeReadFn)(HANDLE device, void* buffer, DWORD bytes, DWORD* done);
typedef BOOL(__cdecl* ProbeWriteFn)(HANDLE device, const void* buffer, DWORD bytes, DWORD* done);
typedef BOOL(__cdecl* ProbeCloseFn)(HANDLE handle);
}
