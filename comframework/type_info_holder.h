#pragma once

#include <windows.h>
#include <oaidl.h>

// The type information of one dual interface, loaded on first use from its
// registered type library and kept for the process until the module's Term
// (it registers its clean-up with the module). Made once per interface, as a
// constant-initialised static (DispatchImpl).
class TypeInfoHolder {
public:
    constexpr TypeInfoHolder(const IID* iid, const GUID* libid, WORD major, WORD minor)
        : m_iid(iid), m_libid(libid), m_major(major), m_minor(minor) {}
    TypeInfoHolder(const TypeInfoHolder&) = delete;
    TypeInfoHolder& operator=(const TypeInfoHolder&) = delete;

    // IDispatch's methods for the object whose interface is dispatch.
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) noexcept;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) noexcept;
    HRESULT Invoke(IDispatch* dispatch, DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) noexcept;

private:
    // The cached type information, loaded under the module's lock when missing; not AddRef'd.
    HRESULT Loaded(ITypeInfo** typeInfo) noexcept;
    static void Clean(void* holder);

    const IID* m_iid;
    const GUID* m_libid;
    WORD m_major;
    WORD m_minor;
    ITypeInfo* volatile m_typeInfo = nullptr;
};
