#pragma once

#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>

#include <vector>

#include "import_patch.h"

// The machine's stand-ins for the system calls of a program under test, each
// with the signature of the call it replaces. Calls the machine does not
// simulate pass through to the real function.

// Files and devices.
HANDLE WINAPI SimCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                             DWORD disposition, DWORD flags, HANDLE templateFile);
HANDLE WINAPI SimCreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                             DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL WINAPI SimCloseHandle(HANDLE handle);
DWORD WINAPI SimSetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD method);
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
UINT WINAPI SimGetWindowsDirectoryW(LPWSTR buffer, UINT size);
UINT WINAPI SimGetSystemWindowsDirectoryW(LPWSTR buffer, UINT size);
UINT WINAPI SimGetSystemDirectoryW(LPWSTR buffer, UINT size);
BOOL WINAPI SimGetVolumePathNameW(LPCWSTR path, LPWSTR volumePath, DWORD size);
BOOL WINAPI SimGetVolumeNameForVolumeMountPointW(LPCWSTR mountPoint, LPWSTR name, DWORD size);
BOOL WINAPI SimGetVolumeNameForVolumeMountPointA(LPCSTR mountPoint, LPSTR name, DWORD size);
UINT WINAPI SimSetErrorMode(UINT mode);
void WINAPI SimSHChangeNotify(LONG eventId, UINT flags, LPCVOID item1, LPCVOID item2);

// The device tree: SetupAPI's device information sets and the configuration manager's nodes.
HDEVINFO WINAPI SimSetupDiGetClassDevsW(const GUID* guid, PCWSTR enumerator, HWND parent, DWORD flags);
BOOL WINAPI SimSetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA device, const GUID* guid, DWORD index,
                                           PSP_DEVICE_INTERFACE_DATA data);
BOOL WINAPI SimSetupDiGetDeviceInterfaceDetailW(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA data,
                                                PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD size,
                                                PDWORD required, PSP_DEVINFO_DATA info);
BOOL WINAPI SimSetupDiGetDeviceInstanceIdW(HDEVINFO set, PSP_DEVINFO_DATA info, PWSTR buffer, DWORD size,
                                           PDWORD required);
BOOL WINAPI SimSetupDiDestroyDeviceInfoList(HDEVINFO set);
CONFIGRET WINAPI SimCM_Get_Parent(PDEVINST parent, DEVINST devInst, ULONG flags);
CONFIGRET WINAPI SimCM_Get_DevNode_Registry_PropertyW(DEVINST devInst, ULONG property, PULONG type, PVOID buffer,
                                                      PULONG length, ULONG flags);
CONFIGRET WINAPI SimCM_Get_Device_IDW(DEVINST devInst, PWCHAR buffer, ULONG length, ULONG flags);
CONFIGRET WINAPI SimCM_Get_Device_ID_ListW(PCWSTR filter, PWCHAR buffer, ULONG length, ULONG flags);

// Memory.
LPVOID WINAPI SimVirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protection);
BOOL WINAPI SimVirtualFree(LPVOID address, SIZE_T size, DWORD type);

// The token and the SIDs of an administrator check.
BOOL WINAPI SimOpenProcessToken(HANDLE process, DWORD access, PHANDLE token);
BOOL WINAPI SimGetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, LPVOID info, DWORD length,
                                   PDWORD returned);
BOOL WINAPI SimAllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD sub0, DWORD sub1,
                                        DWORD sub2, DWORD sub3, DWORD sub4, DWORD sub5, DWORD sub6, DWORD sub7,
                                        PSID* sid);
BOOL WINAPI SimEqualSid(PSID first, PSID second);
PVOID WINAPI SimFreeSid(PSID sid);

// Threads and programs.
HANDLE WINAPI SimCreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                              LPVOID parameter, DWORD flags, LPDWORD threadId);
EXECUTION_STATE WINAPI SimSetThreadExecutionState(EXECUTION_STATE flags);
BOOL WINAPI SimCreateProcessW(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processSecurity,
                              LPSECURITY_ATTRIBUTES threadSecurity, BOOL inherit, DWORD flags, LPVOID environment,
                              LPCWSTR directory, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION information);
HINSTANCE WINAPI SimShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                  INT show);

// Libraries.
HMODULE WINAPI SimLoadLibraryW(LPCWSTR path);
HMODULE WINAPI SimLoadLibraryExW(LPCWSTR path, HANDLE file, DWORD flags);
FARPROC WINAPI SimGetProcAddress(HMODULE module, LPCSTR name);
BOOL WINAPI SimFreeLibrary(HMODULE module);

// The imports the machine takes over: in a whole program run as shipped, or
// in a test program that drives the machine itself.
const std::vector<ImportReplacement>& Replacements(bool wholeProgram);
