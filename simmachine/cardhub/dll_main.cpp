#include <windows.h>

#include "process_mode.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    return MachineLibraryMain(instance, reason, true);
}
