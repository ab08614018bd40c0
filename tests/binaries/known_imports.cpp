// Every function a shipped binary may import, one line each: the oldest Windows that has it,
// the header of its page in the Windows API reference, what that page gives, and where the
// release was read when the page does not give it. A new import needs a new line here.
#include "known_imports.h"

#include <cctype>
#include <iterator>

namespace {

using W = WindowsRelease;
using P = PageSays;

// Win32 functions that Windows NT 3.x already had but whose page names Windows XP first. No
// older page was looked up for each; the lines that cite one show what they say of their kind.
constexpr const char* kNt3 = "Win32 base function of NT 3.x; no older page of its own looked up";
// The shell's pages give Windows XP as first client but Windows 2000 Server as first server.
constexpr const char* kServer2000 = "the same page: minimum server Windows 2000 Server";
// The security identifier functions, listed on that page of the SID structure.
constexpr const char* kSid = "sdk2000 accctrl/hh/winbase/accctrl_5lyq: the SID functions, NT 3.1";
// OLE Automation's pages give no release. Wine's list of its exports numbers them as Windows
// does and marks where those that came with Windows 98 and NT 4.0 SP4 begin; these lie below.
constexpr const char* kOleAut = "wine dlls/oleaut32@04996dd, export list: below its Windows 98 and NT 4.0 SP4 block";
// The C runtime that ships with the system; not checked against an export listing of
// Windows 2000's msvcrt.dll.
constexpr const char* kCrt = "msvcrt.dll of the system, not checked against Windows 2000's";

constexpr KnownImport kKnownImports[] = {
    // kernel32.dll
    {"KERNEL32.dll", "CloseHandle", W::k2000, "handleapi", P::k2000, nullptr},
    {"KERNEL32.dll", "CreateFileA", W::k2000, "fileapi", P::kXP, kNt3},
    {"KERNEL32.dll", "CreateFileMappingW", W::k2000, "memoryapi", P::kXP, kNt3},
    {"KERNEL32.dll", "CreateFileW", W::k2000, "fileapi", P::kXP, kNt3},
    {"KERNEL32.dll", "CreateMutexW", W::k2000, "synchapi", P::kXP, kNt3},
    {"KERNEL32.dll", "CreateProcessW", W::k2000, "processthreadsapi", P::kXP, kNt3},
    {"KERNEL32.dll", "CreateSemaphoreW", W::k2000, "synchapi", P::kXP, kNt3},
    {"KERNEL32.dll", "CreateThread", W::k2000, "processthreadsapi", P::kXP, "allapi CreateThread: NT 3.1"},
    {"KERNEL32.dll", "DeleteCriticalSection", W::k2000, "synchapi", P::kXP, kNt3},
    {"KERNEL32.dll", "DeviceIoControl", W::k2000, "ioapiset", P::kXP, kNt3},
    {"KERNEL32.dll", "DisableThreadLibraryCalls", W::k2000, "libloaderapi", P::kXP,
     "sdk2000 dllproc/hh/winbase/dll_6v77: NT 3.5"},
    {"KERNEL32.dll", "EnterCriticalSection", W::k2000, "synchapi", P::kXP, kNt3},
    {"KERNEL32.dll", "ExitProcess", W::k2000, "processthreadsapi", P::kXP, kNt3},
    {"KERNEL32.dll", "ExitThread", W::k2000, "processthreadsapi", P::kXP,
     "sdk2000 dllproc/hh/winbase/prothred_531g: NT 3.1"},
    {"KERNEL32.dll", "FindResourceW", W::k2000, "libloaderapi", P::k2000, nullptr},
    {"KERNEL32.dll", "FormatMessageW", W::k2000, "winbase", P::kXP, kNt3},
    {"KERNEL32.dll", "FreeLibrary", W::k2000, "libloaderapi", P::kXP, kNt3},
    {"KERNEL32.dll", "GetCommandLineW", W::k2000, "processenv", P::kXP, kNt3},
    {"KERNEL32.dll", "GetCurrentProcess", W::k2000, "processthreadsapi", P::kXP, kNt3},
    {"KERNEL32.dll", "GetCurrentProcessId", W::k2000, "processthreadsapi", P::kXP, kNt3},
    {"KERNEL32.dll", "GetCurrentThreadId", W::k2000, "processthreadsapi", P::kXP, kNt3},
    {"KERNEL32.dll", "GetDriveTypeW", W::k2000, "fileapi", P::kXP, kNt3},
    {"KERNEL32.dll", "GetExitCodeThread", W::k2000, "processthreadsapi", P::kXP,
     "sdk2000 dllproc/hh/winbase/prothred_9350: NT 3.1"},
    {"KERNEL32.dll", "GetLastError", W::k2000, "errhandlingapi", P::kXP, kNt3},
    {"KERNEL32.dll", "GetModuleFileNameW", W::k2000, "libloaderapi", P::kXP, kNt3},
    {"KERNEL32.dll", "GetModuleHandleA", W::k2000, "libloaderapi", P::kXP, kNt3},
    {"KERNEL32.dll", "GetModuleHandleExW", W::kXP, "libloaderapi", P::kXP, nullptr},
    {"KERNEL32.dll", "GetModuleHandleW", W::k2000, "libloaderapi", P::kXP, kNt3},
    {"KERNEL32.dll", "GetProcAddress", W::k2000, "libloaderapi", P::kXP, kNt3},
    {"KERNEL32.dll", "GetStartupInfoW", W::k2000, "processthreadsapi", P::kXP, kNt3},
    {"KERNEL32.dll", "GetSystemDirectoryW", W::k2000, "sysinfoapi", P::k2000, nullptr},
    {"KERNEL32.dll", "GetSystemWindowsDirectoryW", W::k2000, "sysinfoapi", P::k2000, nullptr},
    {"KERNEL32.dll", "GetTickCount", W::k2000, "sysinfoapi", P::k2000, nullptr},
    {"KERNEL32.dll", "GetVersionExW", W::k2000, "sysinfoapi", P::k2000, nullptr},
    {"KERNEL32.dll", "GetVolumeInformationW", W::k2000, "fileapi", P::kXP, kNt3},
    {"KERNEL32.dll", "GetVolumeNameForVolumeMountPointA", W::k2000, "winbase", P::kXP,
     "sdk2000 fileio/hh/winbase/fsys_64oj; the mount point functions there: Windows 2000"},
    {"KERNEL32.dll", "GetVolumeNameForVolumeMountPointW", W::k2000, "fileapi", P::kXP,
     "sdk2000 fileio/hh/winbase/fsys_64oj; the mount point functions there: Windows 2000"},
    {"KERNEL32.dll", "GetVolumePathNameW", W::k2000, "fileapi", P::kXP,
     "sdk2000 fileio/hh/winbase/fsys_83vp: requires Windows 2000"},
    {"KERNEL32.dll", "GlobalAlloc", W::k2000, "winbase", P::kXP, kNt3},
    {"KERNEL32.dll", "GlobalFree", W::k2000, "winbase", P::kXP, kNt3},
    {"KERNEL32.dll", "GlobalLock", W::k2000, "winbase", P::kXP, kNt3},
    {"KERNEL32.dll", "GlobalUnlock", W::k2000, "winbase", P::kXP, kNt3},
    {"KERNEL32.dll", "InitializeCriticalSection", W::k2000, "synchapi", P::kXP, kNt3},
    {"KERNEL32.dll", "IsDBCSLeadByteEx", W::k2000, "winnls", P::k2000, nullptr},
    {"KERNEL32.dll", "LeaveCriticalSection", W::k2000, "synchapi", P::kXP, kNt3},
    {"KERNEL32.dll", "LoadLibraryA", W::k2000, "libloaderapi", P::kXP, kNt3},
    {"KERNEL32.dll", "LoadLibraryExW", W::k2000, "libloaderapi", P::kXP, kNt3},
    {"KERNEL32.dll", "LoadLibraryW", W::k2000, "libloaderapi", P::kXP, kNt3},
    {"KERNEL32.dll", "LoadResource", W::k2000, "libloaderapi", P::k2000, nullptr},
    {"KERNEL32.dll", "LocalFree", W::k2000, "winbase", P::kXP, kNt3},
    {"KERNEL32.dll", "LockResource", W::k2000, "libloaderapi", P::k2000, nullptr},
    {"KERNEL32.dll", "MapViewOfFile", W::k2000, "memoryapi", P::kXP, kNt3},
    {"KERNEL32.dll", "MulDiv", W::k2000, "winbase", P::kXP, kNt3},
    {"KERNEL32.dll", "MultiByteToWideChar", W::k2000, "stringapiset", P::k2000, nullptr},
    {"KERNEL32.dll", "ReadFile", W::k2000, "fileapi", P::kXP, kNt3},
    {"KERNEL32.dll", "ReleaseSemaphore", W::k2000, "synchapi", P::kXP, kNt3},
    {"KERNEL32.dll", "SetErrorMode", W::k2000, "errhandlingapi", P::kXP, kNt3},
    {"KERNEL32.dll", "SetFilePointer", W::k2000, "fileapi", P::kXP, kNt3},
    {"KERNEL32.dll", "SetLastError", W::k2000, "errhandlingapi", P::kXP, kNt3},
    {"KERNEL32.dll", "SetThreadExecutionState", W::k2000, "winbase", P::kXP,
     "sdk2000 hardware/hh/winbase/power_3rz9; sdk1998 WinBase/devdoc/live/pdwbase/power_3rz9: preliminary"},
    {"KERNEL32.dll", "SetUnhandledExceptionFilter", W::k2000, "errhandlingapi", P::kXP,
     "sdk2000 debug/hh/winbase/structex_6oj6; allapi SetUnhandledExceptionFilter: NT 3.51"},
    {"KERNEL32.dll", "SizeofResource", W::k2000, "libloaderapi", P::k2000, nullptr},
    {"KERNEL32.dll", "Sleep", W::k2000, "synchapi", P::kXP, kNt3},
    {"KERNEL32.dll", "TlsAlloc", W::k2000, "processthreadsapi", P::kXP,
     "sdk2000 dllproc/hh/winbase/prothred_986b: NT 3.1"},
    {"KERNEL32.dll", "TlsFree", W::k2000, "processthreadsapi", P::kXP, kNt3},
    {"KERNEL32.dll", "TlsGetValue", W::k2000, "processthreadsapi", P::kXP, kNt3},
    {"KERNEL32.dll", "TlsSetValue", W::k2000, "processthreadsapi", P::kXP, kNt3},
    {"KERNEL32.dll", "UnmapViewOfFile", W::k2000, "memoryapi", P::kXP, kNt3},
    {"KERNEL32.dll", "VirtualAlloc", W::k2000, "memoryapi", P::kXP, kNt3},
    {"KERNEL32.dll", "VirtualFree", W::k2000, "memoryapi", P::kXP, kNt3},
    {"KERNEL32.dll", "VirtualProtect", W::k2000, "memoryapi", P::kXP, kNt3},
    {"KERNEL32.dll", "VirtualQuery", W::k2000, "memoryapi", P::kXP, kNt3},
    {"KERNEL32.dll", "WaitForSingleObject", W::k2000, "synchapi", P::kXP, kNt3},
    {"KERNEL32.dll", "WideCharToMultiByte", W::k2000, "stringapiset", P::k2000, nullptr},
    {"KERNEL32.dll", "WriteFile", W::k2000, "fileapi", P::kXP, kNt3},
    {"KERNEL32.dll", "lstrcmpiW", W::k2000, "winbase", P::k2000, nullptr},
    {"KERNEL32.dll", "lstrlenW", W::k2000, "winbase", P::k2000, nullptr},
    // Brought in by the posix thread runtime; known so that the check names them.
    {"KERNEL32.dll", "AddVectoredExceptionHandler", W::kXP, "errhandlingapi", P::kXP, nullptr},
    {"KERNEL32.dll", "RemoveVectoredExceptionHandler", W::kXP, "errhandlingapi", P::kXP, nullptr},
    {"KERNEL32.dll", "GetTickCount64", W::kVista, "sysinfoapi", P::kVista, nullptr},

    // advapi32.dll
    {"ADVAPI32.dll", "AllocateAndInitializeSid", W::k2000, "securitybaseapi", P::kXP, kSid},
    {"ADVAPI32.dll", "CheckTokenMembership", W::k2000, "securitybaseapi", P::kXP,
     "sdk2000 accctrl/hh/winbase/accctrl_0oxc: Windows 2000"},
    {"ADVAPI32.dll", "EqualSid", W::k2000, "securitybaseapi", P::kXP, kSid},
    {"ADVAPI32.dll", "FreeSid", W::k2000, "securitybaseapi", P::kXP, kSid},
    {"ADVAPI32.dll", "GetTokenInformation", W::k2000, "securitybaseapi", P::kXP, kNt3},
    {"ADVAPI32.dll", "OpenProcessToken", W::k2000, "processthreadsapi", P::kXP, kNt3},
    {"ADVAPI32.dll", "RegCloseKey", W::k2000, "winreg", P::k2000, nullptr},
    {"ADVAPI32.dll", "RegCreateKeyExW", W::k2000, "winreg", P::k2000, nullptr},
    {"ADVAPI32.dll", "RegDeleteKeyW", W::k2000, "winreg", P::k2000, nullptr},
    {"ADVAPI32.dll", "RegDeleteValueW", W::k2000, "winreg", P::k2000, nullptr},
    {"ADVAPI32.dll", "RegEnumKeyExW", W::k2000, "winreg", P::k2000, nullptr},
    {"ADVAPI32.dll", "RegOpenKeyExW", W::k2000, "winreg", P::k2000, nullptr},
    {"ADVAPI32.dll", "RegQueryValueExW", W::k2000, "winreg", P::k2000, nullptr},
    {"ADVAPI32.dll", "RegSetValueExW", W::k2000, "winreg", P::k2000, nullptr},

    // user32.dll
    {"USER32.dll", "AppendMenuW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "BeginPaint", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "CallWindowProcW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "CharUpperW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "CreateDialogParamW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "CreateWindowExW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "DefDlgProcW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "DefWindowProcW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "DeleteMenu", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "DestroyIcon", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "DestroyWindow", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "DialogBoxParamW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "DispatchMessageW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "DrawIcon", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "EnableMenuItem", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "EnableWindow", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "EndDialog", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "EndPaint", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "EnumWindows", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "FindWindowW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "GetClientRect", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "GetDC", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "GetDlgCtrlID", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "GetDlgItem", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "GetMenuItemCount", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "GetMenuItemID", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "GetMessageW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "GetParent", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "GetPropW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "GetSystemMenu", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "GetSystemMetrics", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "GetWindow", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "GetWindowLongW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "GetWindowRect", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "GetWindowTextLengthW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "GetWindowTextW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "InsertMenuItemW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "InsertMenuW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "InvalidateRect", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "IsDialogMessageW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "IsIconic", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "IsWindow", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "IsWindowEnabled", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "LoadBitmapW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "LoadIconW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "LoadImageW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "LoadStringA", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "LoadStringW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "MapWindowPoints", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "MessageBoxW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "PeekMessageW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "PostMessageW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "PostQuitMessage", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "RegisterClassExW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "RegisterClassW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "ReleaseDC", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "ScreenToClient", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "RemovePropW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "SendDlgItemMessageW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "SendMessageW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "SetFocus", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "SetForegroundWindow", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "SetPropW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "SetWindowLongW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "SetWindowPos", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "SetWindowTextW", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "ShowWindow", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "TranslateMessage", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "UpdateWindow", W::k2000, "winuser", P::k2000, nullptr},
    {"USER32.dll", "wsprintfW", W::k2000, "winuser", P::k2000, nullptr},

    // gdi32.dll
    {"GDI32.dll", "BitBlt", W::k2000, "wingdi", P::k2000, nullptr},
    {"GDI32.dll", "CreateCompatibleDC", W::k2000, "wingdi", P::k2000, nullptr},
    {"GDI32.dll", "DeleteDC", W::k2000, "wingdi", P::k2000, nullptr},
    {"GDI32.dll", "DeleteObject", W::k2000, "wingdi", P::k2000, nullptr},
    {"GDI32.dll", "GetObjectW", W::k2000, "wingdi", P::k2000, nullptr},
    {"GDI32.dll", "SelectObject", W::k2000, "wingdi", P::k2000, nullptr},
    {"GDI32.dll", "SetStretchBltMode", W::k2000, "wingdi", P::k2000, nullptr},
    {"GDI32.dll", "StretchBlt", W::k2000, "wingdi", P::k2000, nullptr},

    // comctl32.dll; its import library spells it in capitals, ".DLL" too.
    {"COMCTL32.DLL", "InitCommonControls", W::k2000, "commctrl", P::kVista,
     "chappell comctl32/api/commctrl/initcommoncontrols: in every COMCTL32"},
    {"COMCTL32.DLL", "InitCommonControlsEx", W::k2000, "commctrl", P::kVista,
     "chappell comctl32/history/names400: from COMCTL32 4.00 (NT), documented as 4.70"},

    // shell32.dll
    {"SHELL32.dll", "CommandLineToArgvW", W::k2000, "shellapi", P::k2000, nullptr},
    {"SHELL32.dll", "DragQueryFileW", W::k2000, "shellapi", P::kXP, kServer2000},
    {"SHELL32.dll", "SHChangeNotify", W::k2000, "shlobj_core", P::kXP, kServer2000},
    {"SHELL32.dll", "SHGetFolderPathW", W::k2000, "shlobj_core", P::k2000, nullptr},
    {"SHELL32.dll", "ShellExecuteW", W::k2000, "shellapi", P::kXP, kServer2000},

    // ole32.dll
    {"ole32.dll", "CLSIDFromString", W::k2000, "combaseapi", P::k2000, nullptr},
    {"ole32.dll", "CoCreateInstance", W::k2000, "combaseapi", P::k2000, nullptr},
    {"ole32.dll", "CoInitialize", W::k2000, "objbase", P::k2000, nullptr},
    {"ole32.dll", "CoInitializeEx", W::k2000, "combaseapi", P::k2000, nullptr},
    {"ole32.dll", "CoTaskMemAlloc", W::k2000, "combaseapi", P::k2000, nullptr},
    {"ole32.dll", "CoTaskMemFree", W::k2000, "combaseapi", P::k2000, nullptr},
    {"ole32.dll", "CoUninitialize", W::k2000, "combaseapi", P::k2000, nullptr},
    {"ole32.dll", "ReleaseStgMedium", W::k2000, "ole2", P::k2000, nullptr},
    {"ole32.dll", "StringFromGUID2", W::k2000, "combaseapi", P::k2000, nullptr},

    // oleaut32.dll
    {"OLEAUT32.dll", "LoadRegTypeLib", W::k2000, "oleauto", P::kNothing, kOleAut},
    {"OLEAUT32.dll", "LoadTypeLib", W::k2000, "oleauto", P::kNothing, kOleAut},
    {"OLEAUT32.dll", "LoadTypeLibEx", W::k2000, "oleauto", P::kNothing, kOleAut},
    {"OLEAUT32.dll", "RegisterTypeLib", W::k2000, "oleauto", P::kNothing, kOleAut},
    {"OLEAUT32.dll", "SysAllocString", W::k2000, "oleauto", P::kNothing, kOleAut},
    {"OLEAUT32.dll", "SysFreeString", W::k2000, "oleauto", P::kNothing, kOleAut},
    {"OLEAUT32.dll", "SysStringLen", W::k2000, "oleauto", P::kNothing, kOleAut},
    {"OLEAUT32.dll", "UnRegisterTypeLib", W::k2000, "oleauto", P::kNothing, kOleAut},
    {"OLEAUT32.dll", "VariantClear", W::k2000, "oleauto", P::kNothing, kOleAut},
    {"OLEAUT32.dll", "VariantInit", W::k2000, "oleauto", P::kNothing, kOleAut},

    // setupapi.dll. Linked with -lsetupapi the configuration manager's functions are imported
    // from it as well; -lcfgmgr32 would name CFGMGR32.dll, which this list does not know.
    {"SETUPAPI.dll", "CM_Get_DevNode_Registry_PropertyW", W::k2000, "cfgmgr32", P::k2000, nullptr},
    {"SETUPAPI.dll", "CM_Get_Device_IDW", W::k2000, "cfgmgr32", P::k2000, nullptr},
    {"SETUPAPI.dll", "CM_Get_Device_ID_ListW", W::k2000, "cfgmgr32", P::k2000, nullptr},
    {"SETUPAPI.dll", "CM_Get_Device_ID_List_SizeW", W::k2000, "cfgmgr32", P::k2000, nullptr},
    {"SETUPAPI.dll", "CM_Get_Device_ID_Size", W::k2000, "cfgmgr32", P::k2000, nullptr},
    {"SETUPAPI.dll", "CM_Get_Parent", W::k2000, "cfgmgr32", P::k2000, nullptr},
    {"SETUPAPI.dll", "CM_Locate_DevNodeW", W::k2000, "cfgmgr32", P::k2000, nullptr},
    {"SETUPAPI.dll", "SetupDiDestroyDeviceInfoList", W::k2000, "setupapi", P::k2000, nullptr},
    {"SETUPAPI.dll", "SetupDiEnumDeviceInfo", W::k2000, "setupapi", P::k2000, nullptr},
    {"SETUPAPI.dll", "SetupDiEnumDeviceInterfaces", W::k2000, "setupapi", P::k2000, nullptr},
    {"SETUPAPI.dll", "SetupDiGetClassDevsW", W::k2000, "setupapi", P::k2000, nullptr},
    {"SETUPAPI.dll", "SetupDiGetDeviceInstanceIdW", W::k2000, "setupapi", P::k2000, nullptr},
    {"SETUPAPI.dll", "SetupDiGetDeviceInterfaceDetailW", W::k2000, "setupapi", P::k2000, nullptr},
    {"SETUPAPI.dll", "SetupDiGetDeviceRegistryPropertyW", W::k2000, "setupapi", P::k2000, nullptr},

    // msvcrt.dll
    {"msvcrt.dll", "__mb_cur_max", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "__p__commode", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "__p__fmode", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "__p__wcmdln", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "__set_app_type", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "__setusermatherr", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "__wgetmainargs", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "__winitenv", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_amsg_exit", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_beginthreadex", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_cexit", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_close", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_endthreadex", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_errno", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_initterm", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_iob", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_lock", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_onexit", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_read", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_snprintf", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_snwprintf", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_unlock", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_vsnwprintf", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_wcsicmp", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_wgetenv", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "_wtoi", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "abort", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "atoi", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "calloc", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "exit", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "fclose", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "fflush", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "fopen", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "fprintf", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "fputc", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "fputs", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "fputwc", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "free", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "fwprintf", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "fwrite", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "getenv", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "isspace", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "iswspace", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "localeconv", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "malloc", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "memchr", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "memcmp", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "memcpy", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "memmove", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "memset", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "qsort", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "realloc", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "setlocale", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "signal", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "strchr", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "strcmp", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "strerror", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "strlen", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "strncmp", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "strtol", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "strtoul", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "time", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "tolower", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "toupper", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "towlower", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "towupper", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "vfprintf", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "wcschr", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "wcscmp", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "wcscpy", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "wcslen", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "wcsncpy", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "wcsrchr", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "wcsstr", W::k2000, nullptr, P::kNothing, kCrt},
    {"msvcrt.dll", "wcstoul", W::k2000, nullptr, P::kNothing, kCrt},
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

KnownImportList AllKnownImports() {
    return {std::begin(kKnownImports), std::end(kKnownImports)};
}

const KnownImport* FindKnownImport(const std::string& dll, const std::string& function) {
    for (const KnownImport& known : AllKnownImports())
        if (SameName(known.dll, dll) && function == known.function)
            return &known;
    return nullptr;
}
