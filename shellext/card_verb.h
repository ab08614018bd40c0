#pragma once

#include <windows.h>
#include <shlobj.h>

#include "cardshel.h"
#include "com_object_root.h"
#include "com_module.h"
#include "dispatch_impl.h"
#include "formatter_launch.h"
#include "resource.h"

// The context-menu handler of drives: on the root of an SD card drive it
// offers one item, which starts the formatter for that drive.
class CCARDVERB : public ComObjectRoot,
                  public DispatchImpl<ICARDVERB, &IID_ICARDVERB, &LIBID_CARDSHELLib>,
                  public IShellExtInit,
                  public IContextMenu {
public:
    COM_DECLARE_REGISTRY_RESOURCE(IDR_CARDVERB)

    COM_BEGIN_INTERFACE_MAP(CCARDVERB)
        COM_INTERFACE_ENTRY(ICARDVERB)
        COM_INTERFACE_ENTRY2(IDispatch, ICARDVERB)
        COM_INTERFACE_ENTRY(IShellExtInit)
        COM_INTERFACE_ENTRY(IContextMenu)
    COM_END_INTERFACE_MAP()

    // IShellExtInit: keeps the first item of the selection.
    STDMETHODIMP Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* data, HKEY progIdKey) noexcept override;

    // IContextMenu
    STDMETHODIMP QueryContextMenu(HMENU menu, UINT position, UINT firstId, UINT lastId,
                                  UINT flags) noexcept override;
    STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* invocation) noexcept override;
    STDMETHODIMP GetCommandString(UINT_PTR offset, UINT type, UINT* reserved, CHAR* name,
                                  UINT chars) noexcept override;

protected:
    CCARDVERB() = default;
    ~CCARDVERB() = default;

private:
    // The first selected item as the shell gives it ("E:\" for a drive root); empty for none.
    wchar_t m_szPath[kShellPathChars] = {};
};
