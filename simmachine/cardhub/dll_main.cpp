#include <windows.h>

#include "machine.h"
#include "process_mode.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        WithMachine(false, [&](Machine& machine) {
            machine.SetHubModule(instance);
            return true;
        });
        return StartProcessMode(instance) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        FinishProcessMode();
        // No import may lead into a library that is going away.
        WithMachine(false, [](Machine& machine) {
            machine.Uninstall();
            return true;
        });
        break;
    default:
        break;
    }
    return TRUE;
}
