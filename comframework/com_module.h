#pragma once

#include <windows.h>

#include <string>

// Makes one object of a class: aggregated when outer is not null (the caller
// has checked that iid is then IID_IUnknown), asked for iid, destroyed again
// when that fails.
using ComCreatorFn = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);
// Makes the class factory of a class with one reference, the caller's.
using ComFactoryCreatorFn = HRESULT (*)(ComCreatorFn createInstance, IUnknown** factory);
// Writes (doRegister true) or removes the class's registry entries.
using ComRegistryFn = HRESULT (*)(bool doRegister);

// One creatable class of the module. A table of them ends with an entry
// whose clsid is null; MakeClassEntry<T> (com_object.h) fills one in.
struct ComClassEntry {
    const CLSID* clsid;
    ComRegistryFn updateRegistry;
    ComFactoryCreatorFn createClassFactory;
    ComCreatorFn createInstance;
    // Made on first demand and held by the table until Term.
    IUnknown* classFactory;
};

// The state of an in-process server, one per process (TheComModule): the
// module's handle, its lock count, its class table and the clean-ups run at
// process detach. The DLL's entry point calls Init at process attach and
// Term at detach; its exports call CanUnloadNow, GetClassObject,
// RegisterServer and UnregisterServer:
//
//     ComClassEntry g_classes[] = {MakeClassEntry<CMyClass>(CLSID_MyClass), {}};
//
//     extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
//         if (reason == DLL_PROCESS_ATTACH) {
//             TheComModule().Init(g_classes, instance, &LIBID_MyLib);
//             ::DisableThreadLibraryCalls(instance);
//         } else if (reason == DLL_PROCESS_DETACH) {
//             TheComModule().Term();
//         }
//         return TRUE;
//     }
//     STDAPI DllCanUnloadNow() { return TheComModule().CanUnloadNow(); }
//     STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
//         return TheComModule().GetClassObject(clsid, iid, out);
//     }
//     STDAPI DllRegisterServer() { return TheComModule().RegisterServer(); }
//     STDAPI DllUnregisterServer() { return TheComModule().UnregisterServer(); }
class ComModule {
public:
    ComModule() = default;
    ComModule(const ComModule&) = delete;
    ComModule& operator=(const ComModule&) = delete;

    // classes: the class table, which must outlive Term. libid: the type
    // library carried as the module's resource TYPELIB 1, or null for none.
    void Init(ComClassEntry* classes, HINSTANCE instance, const GUID* libid);
    // Releases the cached class factories, runs the clean-ups in the reverse
    // order of their registration and deletes the critical section.
    void Term();

    HINSTANCE GetModuleInstance() const { return m_instance; }

    // Reasons not to unload: live objects, class factories held by clients,
    // LockServer(TRUE) calls. Any thread; each answers the new count.
    LONG Lock() noexcept;
    LONG Unlock() noexcept;
    LONG GetLockCount() const noexcept;

    // The export DllCanUnloadNow: S_OK at lock count 0, otherwise S_FALSE.
    HRESULT CanUnloadNow() const noexcept;
    // The export DllGetClassObject: the class factory of clsid asked for iid.
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) noexcept;
    // The exports DllRegisterServer and DllUnregisterServer: each class's
    // registry entries, then the type library; the first failure ends it.
    HRESULT RegisterServer() noexcept;
    HRESULT UnregisterServer() noexcept;

    // Runs the module's registrar script (resource type "REGISTRY") with
    // %MODULE% standing for the module's full path.
    HRESULT UpdateRegistryFromResource(UINT resourceId, bool doRegister) noexcept;
    // The module's full path, never a cut one.
    HRESULT GetModulePath(std::wstring* path) const noexcept;

    // Runs clean(data) at Term; E_OUTOFMEMORY when it cannot be recorded.
    HRESULT AddTermFunc(void (*clean)(void* data), void* data) noexcept;

    // The critical section that serialises the creation of cached class
    // factories and of other process-wide caches (the type information of
    // DispatchImpl). Held for short, non-reentrant work only.
    void EnterLock() noexcept;
    void LeaveLock() noexcept;

private:
    struct TermFunc;

    // Each class's registry update, then the type library's, stopping at the first failure.
    HRESULT UpdateServer(bool doRegister) noexcept;
    HRESULT RegisterTypeLibrary(const std::wstring& path) const;
    HRESULT UnregisterTypeLibrary(const std::wstring& path) const;
    HRESULT CachedFactory(ComClassEntry* entry, IUnknown** factory) noexcept;

    HINSTANCE m_instance = nullptr;
    const GUID* m_libid = nullptr;
    ComClassEntry* m_classes = nullptr;
    LONG m_lockCount = 0;
    CRITICAL_SECTION m_lock = {};
    bool m_lockReady = false;
    TermFunc* m_termFuncs = nullptr;
};

// The process's one module state.
ComModule& TheComModule();

// A class's registry update from its registrar script resource, for the class table.
#define COM_DECLARE_REGISTRY_RESOURCE(resourceId) \
    static HRESULT UpdateRegistry(bool doRegister) { \
        return TheComModule().UpdateRegistryFromResource(resourceId, doRegister); \
    }
