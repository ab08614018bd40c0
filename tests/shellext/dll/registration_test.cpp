// CARDSHEL.dll registered and unregistered by the system's regsvr32, in this
// build's Wine prefix: the registry it leaves, its type library, and the
// class as COM then creates it.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>
#include <shlobj.h>

#include <string>

#include "cardshel.h"
#include "cardshel_library.h"
#include "com_ptr.h"
#include "program_run.h"
#include "registry_tree.h"
#include "temp_folder.h"
#include "unique_reg_key.h"

namespace {

const std::wstring kClsid = L"{7A4C2E19-3B8D-4F51-9E06-D2C7B1A8E534}";
const std::wstring kLibId = L"{C3915F70-6D2A-4B8E-8F43-17AE9C2D06B1}";
const std::wstring kClassKey = L"CLSID\\" + kClsid;
const wchar_t kProgId[] = L"CARDSHEL.CARDVERB.1";
const wchar_t kIndependentProgId[] = L"CARDSHEL.CARDVERB";

// Everything registration writes below HKEY_CLASSES_ROOT besides the type library, for the module at modulePath.
RegistryLines ExpectedEntries(const std::wstring& modulePath) {
    return {
        L"CARDSHEL.CARDVERB.1",
        L"CARDSHEL.CARDVERB.1 [] = s CARDVERB Class",
        L"CARDSHEL.CARDVERB.1\\CLSID",
        L"CARDSHEL.CARDVERB.1\\CLSID [] = s " + kClsid,
        L"CARDSHEL.CARDVERB",
        L"CARDSHEL.CARDVERB [] = s CARDVERB Class",
        L"CARDSHEL.CARDVERB\\CLSID",
        L"CARDSHEL.CARDVERB\\CLSID [] = s " + kClsid,
        L"CARDSHEL.CARDVERB\\CurVer",
        L"CARDSHEL.CARDVERB\\CurVer [] = s CARDSHEL.CARDVERB.1",
        kClassKey,
        kClassKey + L" [] = s CARDVERB Class",
        kClassKey + L"\\ProgID",
        kClassKey + L"\\ProgID [] = s CARDSHEL.CARDVERB.1",
        kClassKey + L"\\VersionIndependentProgID",
        kClassKey + L"\\VersionIndependentProgID [] = s CARDSHEL.CARDVERB",
        kClassKey + L"\\Programmable",
        kClassKey + L"\\InprocServer32",
        kClassKey + L"\\InprocServer32 [] = s " + modulePath,
        kClassKey + L"\\InprocServer32 [ThreadingModel] = s Apartment",
        kClassKey + L"\\TypeLib",
        kClassKey + L"\\TypeLib [] = s " + kLibId,
    };
}

RegistryLines RegisteredEntries() {
    RegistryLines lines = ReadRegistryTree(HKEY_CLASSES_ROOT, kProgId);
    for (const std::wstring& path : {std::wstring(kIndependentProgId), kClassKey})
        lines.merge(ReadRegistryTree(HKEY_CLASSES_ROOT, path));
    return lines;
}

DWORD Regsvr32(const std::wstring& arguments) {
    wchar_t system[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return kProgramDidNotRun;
    return RunProgram(std::wstring(system) + L"\\regsvr32.exe", arguments);
}

DWORD Register(const std::wstring& dll) { return Regsvr32(L"/s \"" + dll + L"\""); }
DWORD Unregister(const std::wstring& dll) { return Regsvr32(L"/s /u \"" + dll + L"\""); }

// The help string as the type library holds it: its bytes, read back through
// this process's code page. The Japanese part is stored in code page 932.
std::string StoredBytes(const BSTR text) {
    const int length = static_cast<int>(::SysStringLen(text));
    std::string bytes(length * 2, '\0');
    bytes.resize(::WideCharToMultiByte(CP_ACP, 0, text, length, &bytes[0], length * 2, nullptr, nullptr));
    return bytes;
}

std::string InCodePage932(const std::wstring& text) {
    std::string bytes(text.size() * 2, '\0');
    bytes.resize(::WideCharToMultiByte(932, 0, text.data(), static_cast<int>(text.size()), &bytes[0],
                                       static_cast<int>(bytes.size()), nullptr, nullptr));
    return bytes;
}

class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        ::CoInitialize(nullptr);
        ASSERT_EQ(0u, Register(CardshelPath()));
    }
    void TearDown() override {
        Unregister(CardshelPath());
        ::CoUninitialize();
    }
};

TEST_F(Registration, WritesExactlyItsEntries) {
    EXPECT_EQ(ExpectedEntries(CardshelPath()), RegisteredEntries());
}

TEST_F(Registration, RegisteringAgainRebuildsTheClassKey) {
    UniqueRegKey stray;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CLASSES_ROOT, (kClassKey + L"\\Stray\\Deeper").c_str(), 0,
                                               nullptr, 0, KEY_WRITE, nullptr, stray.Receive(), nullptr));
    stray.Reset();
    ASSERT_EQ(0u, Register(CardshelPath()));
    EXPECT_EQ(ExpectedEntries(CardshelPath()), RegisteredEntries());
}

TEST_F(Registration, UnregisteringRemovesItsKeysAndLeavesTheClassesKey) {
    ASSERT_EQ(0u, Unregister(CardshelPath()));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kProgId));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kIndependentProgId));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"TypeLib\\" + kLibId));
    ComPtr<ITypeLib> library;
    EXPECT_TRUE(FAILED(::LoadRegTypeLib(LIBID_CARDSHELLib, 1, 0, 0x0409, library.Receive())));
}

TEST_F(Registration, AModulePathWithAnApostropheIsWrittenWhole) {
    const TempFolder temp;
    const std::wstring folder = temp.File(L"cardshel it's here");
    const std::wstring copy = folder + L"\\CARDSHEL.dll";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(::CopyFileW(CardshelPath().c_str(), copy.c_str(), FALSE));
    EXPECT_EQ(0u, Register(copy));
    EXPECT_EQ(ExpectedEntries(copy), RegisteredEntries());
    EXPECT_EQ(0u, Unregister(copy));
}

TEST_F(Registration, TheTypeLibraryReadsBack) {
    ComPtr<ITypeLib> library;
    ASSERT_EQ(S_OK, ::LoadRegTypeLib(LIBID_CARDSHELLib, 1, 0, 0x0409, library.Receive()));
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(S_OK, library->GetLibAttr(&attributes));
    EXPECT_EQ(0x0409u, attributes->lcid);
    EXPECT_EQ(1, attributes->wMajorVerNum);
    EXPECT_EQ(0, attributes->wMinorVerNum);
    EXPECT_EQ(sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32, attributes->syskind) << "the library of this architecture";
    library->ReleaseTLibAttr(attributes);

    BSTR name = nullptr, help = nullptr;
    ASSERT_EQ(S_OK, library->GetDocumentation(-1, &name, &help, nullptr, nullptr));
    EXPECT_STREQ(L"CARDSHELLib", name);
    EXPECT_EQ(InCodePage932(L"CARDSHEL 1.0 \xFF80\xFF72\xFF8C\xFF9F \xFF97\xFF72\xFF8C\xFF9E\xFF97\xFF98"),
              StoredBytes(help));
    ::SysFreeString(name);
    ::SysFreeString(help);

    ComPtr<ITypeInfo> coclass;
    ASSERT_EQ(S_OK, library->GetTypeInfoOfGuid(CLSID_CARDVERB, coclass.Receive()));
    TYPEATTR* classAttributes = nullptr;
    ASSERT_EQ(S_OK, coclass->GetTypeAttr(&classAttributes));
    EXPECT_EQ(TKIND_COCLASS, classAttributes->typekind);
    EXPECT_NE(0, classAttributes->wTypeFlags & TYPEFLAG_FCANCREATE);
    EXPECT_EQ(1, classAttributes->cImplTypes);
    coclass->ReleaseTypeAttr(classAttributes);
    INT implFlags = 0;
    ASSERT_EQ(S_OK, coclass->GetImplTypeFlags(0, &implFlags));
    EXPECT_EQ(IMPLTYPEFLAG_FDEFAULT, implFlags);
    ASSERT_EQ(S_OK, coclass->GetDocumentation(MEMBERID_NIL, nullptr, &help, nullptr, nullptr));
    EXPECT_STREQ(L"CARDVERB Class", help);
    ::SysFreeString(help);

    // The dual interface: its vtable half holds IUnknown's and IDispatch's seven methods only.
    ComPtr<ITypeInfo> dispatch;
    ASSERT_EQ(S_OK, library->GetTypeInfoOfGuid(IID_ICARDVERB, dispatch.Receive()));
    ASSERT_EQ(S_OK, dispatch->GetDocumentation(MEMBERID_NIL, nullptr, &help, nullptr, nullptr));
    EXPECT_STREQ(L"ICARDVERB Interface", help);
    ::SysFreeString(help);
    HREFTYPE vtableRef = 0;
    ASSERT_EQ(S_OK, dispatch->GetRefTypeOfImplType(-1, &vtableRef));
    ComPtr<ITypeInfo> vtable;
    ASSERT_EQ(S_OK, dispatch->GetRefTypeInfo(vtableRef, vtable.Receive()));
    TYPEATTR* interfaceAttributes = nullptr;
    ASSERT_EQ(S_OK, vtable->GetTypeAttr(&interfaceAttributes));
    EXPECT_EQ(TKIND_INTERFACE, interfaceAttributes->typekind);
    EXPECT_EQ(TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION,
              interfaceAttributes->wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION));
    EXPECT_EQ(0, interfaceAttributes->cFuncs);
    EXPECT_EQ(7 * sizeof(void*), interfaceAttributes->cbSizeVft);
    vtable->ReleaseTypeAttr(interfaceAttributes);
}

TEST_F(Registration, ComCreatesTheRegisteredHandler) {
    ComPtr<IContextMenu> menu;
    ASSERT_EQ(S_OK, ::CoCreateInstance(CLSID_CARDVERB, nullptr, CLSCTX_INPROC_SERVER, IID_IContextMenu,
                                       reinterpret_cast<void**>(menu.Receive())));
    UINT count = 0;
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(S_OK, menu->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.Receive())));
    EXPECT_EQ(S_OK, dispatch->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
}

// What the installer writes to attach the handler to drives, and what the
// shell then does with it: every handler named below the drives' key is
// created by its CLSID and initialised with the drive.
TEST_F(Registration, TheShellFindsTheHandlerForDrivesThroughTheInstallersKey) {
    const wchar_t kHandlers[] = L"Drive\\shellex\\ContextMenuHandlers";
    const std::wstring ours = std::wstring(kHandlers) + L"\\CARDSHEL";
    {
        UniqueRegKey key;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CLASSES_ROOT, ours.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                                   nullptr, key.Receive(), nullptr));
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExW(key.Get(), nullptr, 0, REG_SZ,
                                                  reinterpret_cast<const BYTE*>(kClsid.c_str()),
                                                  static_cast<DWORD>((kClsid.size() + 1) * sizeof(wchar_t))));
    }
    wchar_t named[64] = {};
    LONG bytes = sizeof named;
    const LSTATUS read = ::RegQueryValueW(HKEY_CLASSES_ROOT, ours.c_str(), named, &bytes);
    ::RegDeleteKeyW(HKEY_CLASSES_ROOT, ours.c_str());
    ASSERT_EQ(ERROR_SUCCESS, read);

    CLSID clsid = {};
    ASSERT_EQ(S_OK, ::CLSIDFromString(named, &clsid));
    ComPtr<IShellExtInit> init;
    ASSERT_EQ(S_OK, ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IShellExtInit,
                                       reinterpret_cast<void**>(init.Receive())));
    ComPtr<IContextMenu> menu;
    EXPECT_EQ(S_OK, init->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(menu.Receive())));
}

// The library is registered for its locale, 0x0409, and IDispatch must find it there.
TEST_F(Registration, DispatchTypeInfoComesFromTheRegisteredLibrary) {
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(S_OK, ::CoCreateInstance(CLSID_CARDVERB, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                       reinterpret_cast<void**>(dispatch.Receive())));
    ComPtr<ITypeInfo> typeInfo;
    ASSERT_EQ(S_OK, dispatch->GetTypeInfo(0, 0x0409, typeInfo.Receive()));
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(S_OK, typeInfo->GetTypeAttr(&attributes));
    EXPECT_TRUE(IsEqualGUID(IID_ICARDVERB, attributes->guid));
    typeInfo->ReleaseTypeAttr(attributes);
    // No member has a name.
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Format")};
    DISPID id = 0;
    EXPECT_EQ(DISP_E_UNKNOWNNAME, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0x0409, &id));
}

} // namespace
