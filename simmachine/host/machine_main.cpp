#include <windows.h>

#include "process_mode.h"

// SIMMACHINE.DLL holds the machine and no device manager functions: the
// program under test brings its own device manager library.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    return MachineLibraryMain(instance, reason, false);
}
