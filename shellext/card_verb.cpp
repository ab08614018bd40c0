#include "card_verb.h"

#include <shellapi.h>

#include "com_barrier.h"

namespace {

// Releases a storage medium the data object filled in.
class StorageMedium {
public:
    StorageMedium() = default;
    StorageMedium(const StorageMedium&) = delete;
    StorageMedium& operator=(const StorageMedium&) = delete;
    ~StorageMedium() { ::ReleaseStgMedium(&m_medium); }

    STGMEDIUM* Receive() { return &m_medium; }
    const STGMEDIUM& Get() const { return m_medium; }

private:
    STGMEDIUM m_medium = {};
};

} // namespace

STDMETHODIMP CCARDVERB::Initialize(PCIDLIST_ABSOLUTE, IDataObject* data, HKEY) noexcept {
    return ComBarrier([&]() -> HRESULT {
        // A failed initialisation leaves no earlier selection behind.
        m_szPath[0] = L'\0';
        if (data == nullptr)
            return E_INVALIDARG;
        FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        StorageMedium medium;
        const HRESULT got = data->GetData(&format, medium.Receive());
        if (FAILED(got))
            return E_INVALIDARG;
        if (medium.Get().tymed == TYMED_HGLOBAL &&
            ::DragQueryFileW(static_cast<HDROP>(medium.Get().hGlobal), 0, m_szPath, kShellPathChars) == 0)
            m_szPath[0] = L'\0';
        return got;
    });
}
