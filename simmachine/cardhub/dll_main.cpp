#include <windows.h>

#include "process_mode.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return AttachMachine(instance, true) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        DetachMachine();
        break;
    default:
        break;
    }
    return TRUE;
}
