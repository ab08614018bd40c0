#include "card_verb.h"

#include "com_barrier.h"
#include "menu_configuration.h"
#include "sd_drive_detection.h"

namespace {

// The menu text's buffer, terminator included.
constexpr int kMenuTextChars = 256;

HRESULT CommandIdsUsed(UINT count) { return MAKE_HRESULT(SEVERITY_SUCCESS, FACILITY_NULL, count); }

} // namespace

STDMETHODIMP CCARDVERB::QueryContextMenu(HMENU menu, UINT position, UINT firstId, UINT lastId,
                                         UINT flags) noexcept {
    return ComBarrier([&]() -> HRESULT {
        // A first id above the last leaves none for the item. Detection runs
        // last, for drive roots only: it walks the device tree.
        if ((flags & CMF_DEFAULTONLY) != 0 || firstId > lastId || !IsDriveRoot(m_szPath) ||
            !SdManager::IsSDDrive(m_szPath))
            return CommandIdsUsed(0);

        wchar_t text[kMenuTextChars] = {};
        ::LoadStringW(TheComModule().GetModuleInstance(), IDS_FORMAT_MENU_TEXT, text, kMenuTextChars);
        ::InsertMenuW(menu, position, MF_BYPOSITION | MF_STRING, firstId, text);
        // The configuration is read anew for every menu, and only once the item is in.
        ApplyMenuConfiguration(menu, ReadMenuConfiguration());
        return CommandIdsUsed(1);
    });
}

STDMETHODIMP CCARDVERB::GetCommandString(UINT_PTR, UINT type, UINT*, CHAR* name, UINT chars) noexcept {
    return ComBarrier([&]() -> HRESULT {
        // A zero size would make LoadString store a pointer into the buffer instead of text.
        if ((type & GCS_HELPTEXTA) == 0 || name == nullptr || chars == 0)
            return S_OK;
        const HINSTANCE module = TheComModule().GetModuleInstance();
        if ((type & GCS_UNICODE) != 0)
            ::LoadStringW(module, IDS_FORMAT_HELP_TEXT, reinterpret_cast<wchar_t*>(name), static_cast<int>(chars));
        else
            ::LoadStringA(module, IDS_FORMAT_HELP_TEXT, name, static_cast<int>(chars));
        return S_OK;
    });
}
