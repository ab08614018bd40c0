#include "com_object_root.h"

#include "com_module.h"

ComObjectRoot::ComObjectRoot() {
    TheComModule().Lock();
}

ComObjectRoot::~ComObjectRoot() {
    TheComModule().Unlock();
}

HRESULT ComObjectRoot::QueryFromTable(void* object, const ComInterfaceEntry* table, REFIID iid,
                                      void** out) noexcept {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    const ComInterfaceEntry* found = IsEqualIID(iid, IID_IUnknown) ? table : nullptr;
    for (const ComInterfaceEntry* entry = table; found == nullptr && entry->iid != nullptr; ++entry)
        if (IsEqualIID(iid, *entry->iid))
            found = entry;
    if (found == nullptr)
        return E_NOINTERFACE;
    IUnknown* answer = reinterpret_cast<IUnknown*>(static_cast<char*>(object) + found->offset);
    answer->AddRef();
    *out = answer;
    return S_OK;
}
