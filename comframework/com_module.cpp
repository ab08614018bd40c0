#include "com_module.h"

#include <oleauto.h>

#include <new>
#include <utility>

#include "com_barrier.h"
#include "com_ptr.h"
#include "last_error.h"
#include "registrar.h"

namespace {

// The longest path the system takes, in characters.
constexpr DWORD kMaxLongPath = 32768;

ComModule g_module;

// The folder of a file path: without the last backslash, unless it ends a drive root ("C:\").
std::wstring FolderOf(const std::wstring& file) {
    std::size_t slash = file.find_last_of(L'\\');
    if (slash == std::wstring::npos)
        return std::wstring();
    if (slash > 0 && file[slash - 1] == L':')
        return file.substr(0, slash + 1);
    return file.substr(0, slash);
}

} // namespace

struct ComModule::TermFunc {
    void (*clean)(void* data);
    void* data;
    TermFunc* next;
};

ComModule& TheComModule() {
    return g_module;
}

void ComModule::Init(ComClassEntry* classes, HINSTANCE instance, const GUID* libid) {
    m_classes = classes;
    m_instance = instance;
    m_libid = libid;
    ::InitializeCriticalSection(&m_lock);
    m_lockReady = true;
}

void ComModule::Term() {
    for (ComClassEntry* entry = m_classes; entry && entry->clsid; ++entry)
        if (IUnknown* factory = entry->classFactory) {
            entry->classFactory = nullptr;
            factory->Release();
        }
    // Newest first: the list is kept that way.
    while (TermFunc* func = m_termFuncs) {
        m_termFuncs = func->next;
        func->clean(func->data);
        delete func;
    }
    if (m_lockReady)
        ::DeleteCriticalSection(&m_lock);
    m_lockReady = false;
    m_classes = nullptr;
    m_instance = nullptr;
    m_libid = nullptr;
}

LONG ComModule::Lock() noexcept {
    return ::InterlockedIncrement(&m_lockCount);
}

LONG ComModule::Unlock() noexcept {
    return ::InterlockedDecrement(&m_lockCount);
}

LONG ComModule::GetLockCount() const noexcept {
    return m_lockCount;
}

HRESULT ComModule::CanUnloadNow() const noexcept {
    return GetLockCount() == 0 ? S_OK : S_FALSE;
}

HRESULT ComModule::GetClassObject(REFCLSID clsid, REFIID iid, void** out) noexcept {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    for (ComClassEntry* entry = m_classes; entry && entry->clsid; ++entry) {
        if (!IsEqualCLSID(clsid, *entry->clsid))
            continue;
        IUnknown* factory = nullptr;
        HRESULT result = CachedFactory(entry, &factory);
        return FAILED(result) ? result : factory->QueryInterface(iid, out);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ComModule::CachedFactory(ComClassEntry* entry, IUnknown** factory) noexcept {
    auto slot = reinterpret_cast<PVOID volatile*>(&entry->classFactory);
    *factory = static_cast<IUnknown*>(::InterlockedCompareExchangePointer(slot, nullptr, nullptr));
    if (*factory)
        return S_OK;
    HRESULT result = S_OK;
    EnterLock();
    // Another thread may have made it while this one waited.
    if (entry->classFactory == nullptr) {
        IUnknown* made = nullptr;
        result = entry->createClassFactory(entry->createInstance, &made);
        if (SUCCEEDED(result))
            ::InterlockedExchangePointer(slot, made);
    }
    *factory = entry->classFactory;
    LeaveLock();
    return result;
}

HRESULT ComModule::RegisterServer() noexcept { return UpdateServer(true); }

HRESULT ComModule::UnregisterServer() noexcept { return UpdateServer(false); }

HRESULT ComModule::UpdateServer(bool doRegister) noexcept {
    return ComBarrier([this, doRegister]() -> HRESULT {
        for (ComClassEntry* entry = m_classes; entry && entry->clsid; ++entry) {
            const HRESULT result = entry->updateRegistry(doRegister);
            if (FAILED(result))
                return result;
        }
        if (m_libid == nullptr)
            return S_OK;
        std::wstring path;
        const HRESULT result = GetModulePath(&path);
        if (FAILED(result))
            return result;
        return doRegister ? RegisterTypeLibrary(path) : UnregisterTypeLibrary(path);
    });
}

HRESULT ComModule::RegisterTypeLibrary(const std::wstring& path) const {
    ComPtr<ITypeLib> library;
    HRESULT result = ::LoadTypeLib(path.c_str(), library.Receive());
    if (FAILED(result))
        return result;
    BSTR helpFile = nullptr;
    std::wstring helpFolder;
    if (SUCCEEDED(library->GetDocumentation(-1, nullptr, nullptr, nullptr, &helpFile)) && helpFile != nullptr) {
        helpFolder = FolderOf(helpFile);
        ::SysFreeString(helpFile);
    }
    std::wstring fullPath = path;
    return ::RegisterTypeLib(library.Get(), &fullPath[0], helpFolder.empty() ? nullptr : &helpFolder[0]);
}

HRESULT ComModule::UnregisterTypeLibrary(const std::wstring& path) const {
    ComPtr<ITypeLib> library;
    HRESULT result = ::LoadTypeLib(path.c_str(), library.Receive());
    if (FAILED(result))
        return result;
    TLIBATTR* attributes = nullptr;
    result = library->GetLibAttr(&attributes);
    if (FAILED(result))
        return result;
    result = ::UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                                 attributes->lcid, attributes->syskind);
    library->ReleaseTLibAttr(attributes);
    return result;
}

HRESULT ComModule::UpdateRegistryFromResource(UINT resourceId, bool doRegister) noexcept {
    return ComBarrier([&]() -> HRESULT {
        std::wstring path;
        HRESULT result = GetModulePath(&path);
        if (FAILED(result))
            return result;
        ScriptReplacements replacements;
        replacements[L"MODULE"] = QuoteForScript(path);
        return RunRegistrarResource(m_instance, resourceId, replacements, doRegister);
    });
}

HRESULT ComModule::GetModulePath(std::wstring* path) const noexcept {
    return ComBarrier([&]() -> HRESULT {
        std::wstring buffer(MAX_PATH, L'\0');
        for (;;) {
            DWORD size = static_cast<DWORD>(buffer.size());
            DWORD length = ::GetModuleFileNameW(m_instance, &buffer[0], size);
            if (length == 0)
                return HResultFromLastError();
            // A cut path fills the buffer, with or without its terminator
            // depending on the system's version: try again with more room.
            if (length < size - 1) {
                buffer.resize(length);
                *path = std::move(buffer);
                return S_OK;
            }
            if (size >= kMaxLongPath)
                return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
            buffer.resize(size * 2);
        }
    });
}

HRESULT ComModule::AddTermFunc(void (*clean)(void* data), void* data) noexcept {
    TermFunc* func = new (std::nothrow) TermFunc{clean, data, nullptr};
    if (func == nullptr)
        return E_OUTOFMEMORY;
    EnterLock();
    func->next = m_termFuncs;
    m_termFuncs = func;
    LeaveLock();
    return S_OK;
}

void ComModule::EnterLock() noexcept {
    ::EnterCriticalSection(&m_lock);
}

void ComModule::LeaveLock() noexcept {
    ::LeaveCriticalSection(&m_lock);
}
