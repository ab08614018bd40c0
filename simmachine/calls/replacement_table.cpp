#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "replacements.h"

namespace {

// The cast checks at compile time that a stand-in has the exact type of the call it replaces.
#define SIM_REPLACEMENT(dll, function) \
    ImportReplacement { dll, #function, reinterpret_cast<void*>(static_cast<decltype(::function)*>(&Sim##function)) }

const char kKernel32[] = "kernel32.dll";
const char kShell32[] = "shell32.dll";
const char kAdvapi32[] = "advapi32.dll";
// The configuration manager's calls come through SetupAPI's import library too.
const char kSetupapi[] = "setupapi.dll";

} // namespace

const std::vector<ImportReplacement>& Replacements(bool wholeProgram) {
    static const std::vector<ImportReplacement> everywhere = {
        SIM_REPLACEMENT(kKernel32, CreateFileW),
        SIM_REPLACEMENT(kKernel32, CreateFileA),
        SIM_REPLACEMENT(kKernel32, CloseHandle),
        SIM_REPLACEMENT(kKernel32, SetFilePointer),
        SIM_REPLACEMENT(kKernel32, ReadFile),
        SIM_REPLACEMENT(kKernel32, WriteFile),
        SIM_REPLACEMENT(kKernel32, DeviceIoControl),
        SIM_REPLACEMENT(kKernel32, GetVersionExW),
        SIM_REPLACEMENT(kKernel32, GetVolumeInformationW),
        SIM_REPLACEMENT(kKernel32, GetDriveTypeW),
        SIM_REPLACEMENT(kKernel32, GetWindowsDirectoryW),
        SIM_REPLACEMENT(kKernel32, GetSystemWindowsDirectoryW),
        SIM_REPLACEMENT(kKernel32, GetSystemDirectoryW),
        SIM_REPLACEMENT(kKernel32, GetVolumePathNameW),
        SIM_REPLACEMENT(kKernel32, GetVolumeNameForVolumeMountPointW),
        SIM_REPLACEMENT(kKernel32, GetVolumeNameForVolumeMountPointA),
        SIM_REPLACEMENT(kKernel32, SetErrorMode),
        SIM_REPLACEMENT(kKernel32, VirtualAlloc),
        SIM_REPLACEMENT(kKernel32, VirtualFree),
        SIM_REPLACEMENT(kKernel32, LoadLibraryW),
        SIM_REPLACEMENT(kKernel32, LoadLibraryExW),
        SIM_REPLACEMENT(kKernel32, GetProcAddress),
        SIM_REPLACEMENT(kKernel32, FreeLibrary),
        SIM_REPLACEMENT(kKernel32, SetThreadExecutionState),
        SIM_REPLACEMENT(kKernel32, CreateProcessW),
        SIM_REPLACEMENT(kShell32, SHChangeNotify),
        SIM_REPLACEMENT(kShell32, ShellExecuteW),
        SIM_REPLACEMENT(kSetupapi, SetupDiGetClassDevsW),
        SIM_REPLACEMENT(kSetupapi, SetupDiEnumDeviceInterfaces),
        SIM_REPLACEMENT(kSetupapi, SetupDiGetDeviceInterfaceDetailW),
        SIM_REPLACEMENT(kSetupapi, SetupDiGetDeviceInstanceIdW),
        SIM_REPLACEMENT(kSetupapi, SetupDiDestroyDeviceInfoList),
        SIM_REPLACEMENT(kSetupapi, CM_Get_Parent),
        SIM_REPLACEMENT(kSetupapi, CM_Get_DevNode_Registry_PropertyW),
        SIM_REPLACEMENT(kSetupapi, CM_Get_Device_IDW),
        SIM_REPLACEMENT(kSetupapi, CM_Get_Device_ID_ListW),
        SIM_REPLACEMENT(kAdvapi32, OpenProcessToken),
        SIM_REPLACEMENT(kAdvapi32, GetTokenInformation),
        SIM_REPLACEMENT(kAdvapi32, AllocateAndInitializeSid),
        SIM_REPLACEMENT(kAdvapi32, EqualSid),
        SIM_REPLACEMENT(kAdvapi32, FreeSid),
    };
    // A test program's own threads are none of the machine's business:
    // GoogleTest starts one on its first thread-local access.
    static const std::vector<ImportReplacement> inPrograms = [] {
        std::vector<ImportReplacement> all = everywhere;
        all.push_back(SIM_REPLACEMENT(kKernel32, CreateThread));
        return all;
    }();
    return wholeProgram ? inPrograms : everywhere;
}
