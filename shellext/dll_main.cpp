// The entry points of the extension (CARDSHEL.dll, CARDSHEL64.dll): its start
// and end in a process, and the four exports of an in-process COM server.
#include <windows.h>

#include "card_verb.h"
#include "com_object.h"

namespace {

ComClassEntry g_classes[] = {
    MakeClassEntry<CCARDVERB>(CLSID_CARDVERB),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        TheComModule().Init(g_classes, instance, &LIBID_CARDSHELLib);
        ::DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        TheComModule().Term();
    }
    return TRUE;
}

STDAPI DllCanUnloadNow() { return TheComModule().CanUnloadNow(); }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return TheComModule().GetClassObject(clsid, iid, out);
}

STDAPI DllRegisterServer() { return TheComModule().RegisterServer(); }

STDAPI DllUnregisterServer() { return TheComModule().UnregisterServer(); }
