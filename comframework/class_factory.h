#pragma once

#include <windows.h>

#include "com_module.h"

// The class factory of one class, made by the module on first demand; the
// class table keeps one reference. While a client holds it (count above one)
// it keeps one module lock.
class ClassFactory final : public IClassFactory {
public:
    // The ComFactoryCreatorFn of the class table: a factory with one reference.
    static HRESULT Create(ComCreatorFn createInstance, IUnknown** factory) noexcept;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) noexcept override;
    STDMETHODIMP_(ULONG) AddRef() noexcept override;
    STDMETHODIMP_(ULONG) Release() noexcept override;

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept override;
    STDMETHODIMP LockServer(BOOL lock) noexcept override;

private:
    explicit ClassFactory(ComCreatorFn createInstance) : m_createInstance(createInstance) {}
    ~ClassFactory() = default;

    ComCreatorFn m_createInstance;
    LONG m_refCount = 1;
};
