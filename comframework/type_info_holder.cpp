#include "type_info_holder.h"

#include <oleauto.h>

#include "com_module.h"
#include "com_ptr.h"

HRESULT TypeInfoHolder::GetTypeInfo(UINT index, LCID, ITypeInfo** out) noexcept {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (index != 0)
        return DISP_E_BADINDEX;
    ITypeInfo* typeInfo = nullptr;
    HRESULT result = Loaded(&typeInfo);
    if (FAILED(result))
        return result;
    typeInfo->AddRef();
    *out = typeInfo;
    return S_OK;
}

HRESULT TypeInfoHolder::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept {
    if (!IsEqualIID(iid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* typeInfo = nullptr;
    HRESULT result = Loaded(&typeInfo);
    return FAILED(result) ? result : typeInfo->GetIDsOfNames(names, count, ids);
}

HRESULT TypeInfoHolder::Invoke(IDispatch* dispatch, DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                               VARIANT* result, EXCEPINFO* exception, UINT* argumentError) noexcept {
    if (!IsEqualIID(iid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* typeInfo = nullptr;
    HRESULT loaded = Loaded(&typeInfo);
    if (FAILED(loaded))
        return loaded;
    return typeInfo->Invoke(dispatch, id, flags, params, result, exception, argumentError);
}

HRESULT TypeInfoHolder::Loaded(ITypeInfo** typeInfo) noexcept {
    *typeInfo = m_typeInfo;
    if (*typeInfo)
        return S_OK;
    ComModule& module = TheComModule();
    HRESULT result = S_OK;
    module.EnterLock();
    // Another thread may have loaded it while this one waited.
    if (m_typeInfo == nullptr) {
        ComPtr<ITypeLib> library;
        ComPtr<ITypeInfo> loaded;
        result = ::LoadRegTypeLib(*m_libid, m_major, m_minor, 0, library.Receive());
        if (SUCCEEDED(result))
            result = library->GetTypeInfoOfGuid(*m_iid, loaded.Receive());
        if (SUCCEEDED(result))
            result = module.AddTermFunc(&TypeInfoHolder::Clean, this);
        if (SUCCEEDED(result))
            ::InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&m_typeInfo), loaded.Detach());
    }
    *typeInfo = m_typeInfo;
    module.LeaveLock();
    return result;
}

void TypeInfoHolder::Clean(void* holder) {
    auto self = static_cast<TypeInfoHolder*>(holder);
    if (ITypeInfo* typeInfo = self->m_typeInfo) {
        self->m_typeInfo = nullptr;
        typeInfo->Release();
    }
}
