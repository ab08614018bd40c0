#include "class_factory.h"

#include <new>

HRESULT ClassFactory::Create(ComCreatorFn createInstance, IUnknown** factory) noexcept {
    ClassFactory* made = new (std::nothrow) ClassFactory(createInstance);
    *factory = made;
    return made ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP ClassFactory::QueryInterface(REFIID iid, void** out) noexcept {
    if (out == nullptr)
        return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) ClassFactory::AddRef() noexcept {
    LONG count = ::InterlockedIncrement(&m_refCount);
    // The first reference beyond the class table's is a client's.
    if (count == 2)
        TheComModule().Lock();
    return static_cast<ULONG>(count);
}

STDMETHODIMP_(ULONG) ClassFactory::Release() noexcept {
    LONG count = ::InterlockedDecrement(&m_refCount);
    if (count == 1)
        TheComModule().Unlock();
    else if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (outer != nullptr && !IsEqualIID(iid, IID_IUnknown))
        return CLASS_E_NOAGGREGATION;
    return m_createInstance(outer, iid, out);
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) noexcept {
    if (lock)
        TheComModule().Lock();
    else
        TheComModule().Unlock();
    return S_OK;
}
