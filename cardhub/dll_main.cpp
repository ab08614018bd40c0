#include <windows.h>

#include "hub_state.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        SetHubModule(instance);
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
