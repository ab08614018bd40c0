#pragma once

#include <windows.h>
#include <oaidl.h>

#include "type_info_holder.h"

// IDispatch for the dual interface Interface (IID *iid) from the registered
// type library *libid, version major.minor: the base of a class in place of
// Interface. The type information is shared by every object of the process.
template <class Interface, const IID* iid, const GUID* libid, WORD major = 1, WORD minor = 0>
class DispatchImpl : public Interface {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override {
        if (count == nullptr)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) noexcept override {
        return s_typeInfo.GetTypeInfo(index, lcid, out);
    }
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) noexcept override {
        return s_typeInfo.GetIDsOfNames(riid, names, count, lcid, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) noexcept override {
        return s_typeInfo.Invoke(static_cast<Interface*>(this), id, riid, lcid, flags, params, result, exception,
                                 argumentError);
    }

private:
    static inline TypeInfoHolder s_typeInfo{iid, libid, major, minor};
};
