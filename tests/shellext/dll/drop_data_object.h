#pragma once

#include <windows.h>
#include <objidl.h>

#include <string>
#include <vector>

// A data object as the shell hands a context-menu handler its selection: the
// paths as CF_HDROP in global memory, or, made with no paths at all, no
// CF_HDROP data.
class DropDataObject final : public IDataObject {
public:
    // A new object with one reference, the caller's.
    static DropDataObject* Create(std::vector<std::wstring> paths, bool offersDrop = true);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC* format) override;
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override;
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    DropDataObject(std::vector<std::wstring> paths, bool offersDrop)
        : m_paths(std::move(paths)), m_offersDrop(offersDrop) {}
    ~DropDataObject() = default;

    std::vector<std::wstring> m_paths;
    bool m_offersDrop;
    LONG m_refCount = 1;
};
