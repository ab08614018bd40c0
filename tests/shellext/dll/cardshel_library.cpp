#include "cardshel_library.h"

#include "cardshel_file_name.h"
#include "program_run.h"
#include "test_files.h"

namespace {

using NoArgumentsFn = HRESULT(STDAPICALLTYPE*)();
using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

HRESULT CallNoArguments(FARPROC function) {
    return function ? reinterpret_cast<NoArgumentsFn>(reinterpret_cast<void*>(function))() : E_NOTIMPL;
}

} // namespace

std::wstring CardshelPath() { return ShippedFolder() + L"" CARDSHEL_FILE_NAME; }

CardshelLibrary::CardshelLibrary() : m_module(::LoadLibraryW(CardshelPath().c_str())) {}

FARPROC CardshelLibrary::Export(const char* name) const {
    return m_module ? ::GetProcAddress(m_module.Get(), name) : nullptr;
}

HRESULT CardshelLibrary::CanUnloadNow() const { return CallNoArguments(Export("DllCanUnloadNow")); }

HRESULT CardshelLibrary::GetClassObject(REFCLSID clsid, REFIID iid, void** out) const {
    FARPROC function = Export("DllGetClassObject");
    if (!function)
        return E_NOTIMPL;
    return reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(function))(clsid, iid, out);
}

HRESULT CardshelLibrary::RegisterServer() const { return CallNoArguments(Export("DllRegisterServer")); }

HRESULT CardshelLibrary::UnregisterServer() const { return CallNoArguments(Export("DllUnregisterServer")); }
