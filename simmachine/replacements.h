#pragma once

#include <windows.h>

#include <vector>

#include "import_patch.h"

// The machine's stand-ins for the system calls of a program under test, each
// with the signature of the call it replaces. Calls the machine does not
// simulate pass through to the real function.

// Files and devices.
HANDLE WINAPI SimCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                             DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL WINAPI SimCloseHandle(HANDLE handle);
DWORD WINAPI SimSetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD method);
BOOL WINAPI SimSetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method);
BOOL WINAPI SimReadFile(HANDLE handle, LPVOID buffer, DWORD bytes, LPDWORD done, LPOVERLAPPED overlapped);
BOOL WINAPI SimWriteFile(HANDLE handle, LPCVOID buffer, DWORD bytes, LPDWORD done, LPOVERLAPPED overlapped);
BOOL WINAPI SimDeviceIoControl(HANDLE handle, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                               LPDWORD returned, LPOVERLAPPED overlapped);

// The system and its volumes.
BOOL WINAPI SimGetVersionExW(LPOSVERSIONINFOW info);
BOOL WINAPI SimGetVolumeInformationW(LPCWSTR root, LPWSTR name, DWORD nameSize, LPDWORD serial,
                                     LPDWORD maxComponent, LPDWORD flags, LPWSTR fileSystem,
                                     DWORD fileSystemSize);
UINT WINAPI SimGetDriveTypeW(LPCWSTR root);
UINT WINAPI SimSetErrorMode(UINT mode);
void WINAPI SimSHChangeNotify(LONG eventId, UINT flags, LPCVOID item1, LPCVOID item2);

// Memory.
LPVOID WINAPI SimVirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protection);
BOOL WINAPI SimVirtualFree(LPVOID address, SIZE_T size, DWORD type);

// Libraries.
HMODULE WINAPI SimLoadLibraryW(LPCWSTR path);
HMODULE WINAPI SimLoadLibraryExW(LPCWSTR path, HANDLE file, DWORD flags);
FARPROC WINAPI SimGetProcAddress(HMODULE module, LPCSTR name);
BOOL WINAPI SimFreeLibrary(HMODULE module);

// The imports the machine takes over.
const std::vector<ImportReplacement>& Replacements();
