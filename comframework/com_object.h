#pragma once

#include <windows.h>

#include "com_barrier.h"
#include "com_module.h"
#include "com_object_root.h"
#include "class_factory.h"

// A class T (deriving from ComObjectRoot and its interfaces, with an
// interface table) made as an object of its own: IUnknown over T's table.
template <class T>
class ComObject final : public T {
public:
    ComObject() = default;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) noexcept override {
        return ComObjectRoot::QueryFromTable(static_cast<T*>(this), T::GetInterfaceMap(), iid, out);
    }
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return this->InternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() noexcept override {
        ULONG count = this->InternalRelease();
        if (count == 0)
            delete this;
        return count;
    }
};

// T inside an aggregate: its interfaces' IUnknown methods go to the
// controlling outer object. Only ComAggObject makes it.
template <class T>
class ComContainedObject final : public T {
public:
    explicit ComContainedObject(IUnknown* outer) { this->m_outerUnknown = outer; }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) noexcept override {
        return this->OuterUnknown()->QueryInterface(iid, out);
    }
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return this->OuterUnknown()->AddRef(); }
    STDMETHODIMP_(ULONG) Release() noexcept override { return this->OuterUnknown()->Release(); }
};

// T made as part of an outer object: this is the inner, non-delegating
// IUnknown that the outer object holds; it has its own reference count and
// answers T's table for every other interface.
template <class T>
class ComAggObject final : public IUnknown {
public:
    explicit ComAggObject(IUnknown* outer) : m_contained(outer) {}
    ComAggObject(const ComAggObject&) = delete;
    ComAggObject& operator=(const ComAggObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) noexcept override {
        if (out == nullptr)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown)) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return ComObjectRoot::QueryFromTable(static_cast<T*>(&m_contained), T::GetInterfaceMap(), iid, out);
    }
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return ++m_refCount; }
    STDMETHODIMP_(ULONG) Release() noexcept override {
        ULONG count = --m_refCount;
        if (count == 0)
            delete this;
        return count;
    }

private:
    ~ComAggObject() = default;

    ULONG m_refCount = 0;
    ComContainedObject<T> m_contained;
};

// Asks a new object with no reference yet for iid; the reference held across
// the query destroys the object when the query fails.
template <class Object>
HRESULT QueryNewObject(Object* object, REFIID iid, void** out) noexcept {
    object->AddRef();
    HRESULT result = object->QueryInterface(iid, out);
    object->Release();
    return result;
}

// The ComCreatorFn of T for the class table: alone or aggregated, asked for
// iid, destroyed again when that fails.
template <class T>
HRESULT ComCreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    return ComBarrier([&]() -> HRESULT {
        if (outer != nullptr)
            return QueryNewObject(new ComAggObject<T>(outer), iid, out);
        return QueryNewObject(new ComObject<T>(), iid, out);
    });
}

// The class table's entry for T, which declares its registry update
// (COM_DECLARE_REGISTRY_RESOURCE or a static UpdateRegistry(bool)).
template <class T>
constexpr ComClassEntry MakeClassEntry(const CLSID& clsid) {
    return {&clsid, &T::UpdateRegistry, &ClassFactory::Create, &ComCreateInstance<T>, nullptr};
}
