#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>

#include "program_run.h"
#include "temp_folder.h"
#include "test_dual_object.h"
#include "test_files.h"

namespace {

// The registered path of the test library, or the failure.
HRESULT RegisteredLibraryPath(std::wstring* path) {
    BSTR registered = nullptr;
    HRESULT result = ::QueryPathOfRegTypeLib(LIBID_ComFrameworkTestLib, 1, 0, 0x0409, &registered);
    if (SUCCEEDED(result)) {
        *path = registered;
        ::SysFreeString(registered);
    }
    return result;
}

std::wstring HelpFolder() {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, L"TypeLib\\{1A2B3C4D-5E6F-4071-8293-A4B5C6D7E8F9}\\1.0\\HELPDIR", 0,
                        KEY_READ, &key) != ERROR_SUCCESS)
        return L"(none)";
    wchar_t folder[MAX_PATH] = {};
    DWORD size = sizeof folder - sizeof(wchar_t);
    ::RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(folder), &size);
    ::RegCloseKey(key);
    return folder;
}

std::wstring ClassKeyDump() {
    return L".\n"
           L".: @ = Gr\u00fc\u00dfe\n"
           L"InprocServer32\n"
           L"InprocServer32: @ = " + OwnPath() + L"\n"
           L"InprocServer32: ThreadingModel = Apartment\n";
}

TEST_F(ServerTest, RegistersClassesAndTypeLibraryAndUndoesThem) {
    std::wstring path;
    ASSERT_NE(RegisteredLibraryPath(&path), S_OK);

    ASSERT_EQ(TheComModule().RegisterServer(), S_OK);
    EXPECT_EQ(m_classKey.Dump(), ClassKeyDump());
    ASSERT_EQ(RegisteredLibraryPath(&path), S_OK);
    EXPECT_EQ(path, OwnPath());
    EXPECT_EQ(HelpFolder(), L"C:\\Help");
    // Again: the same.
    ASSERT_EQ(TheComModule().RegisterServer(), S_OK);
    EXPECT_EQ(m_classKey.Dump(), ClassKeyDump());

    ASSERT_EQ(TheComModule().UnregisterServer(), S_OK);
    EXPECT_EQ(m_classKey.Dump(), L"");
    EXPECT_NE(RegisteredLibraryPath(&path), S_OK);
}

// The path goes into the script with its apostrophes doubled: the same
// registration, run by a copy of this program in a folder named with one.
TEST_F(ServerTest, RegistersFromAPathWithAnApostrophe) {
    const TempFolder temp;
    const std::wstring folder = temp.File(L"Bob's server");
    const std::wstring copy = folder + L"\\comframework_server_tests.exe";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(::CopyFileW(OwnPath().c_str(), copy.c_str(), FALSE));
    EXPECT_EQ(RunProgram(copy, L"--gtest_filter=ServerTest.RegistersClassesAndTypeLibraryAndUndoesThem"), 0u);
}

HRESULT Refuse(bool) {
    return E_ACCESSDENIED;
}

TEST_F(ServerTest, FirstFailingStepEndsTheRun) {
    TheComModule().Term();
    static ComClassEntry refusing[] = {
        {&CLSID_TestDual, &Refuse, &ClassFactory::Create, &ComCreateInstance<CTestDual>, nullptr},
        MakeClassEntry<CTestDual>(CLSID_TestDual),
        {},
    };
    TheComModule().Init(refusing, ::GetModuleHandleW(nullptr), &LIBID_ComFrameworkTestLib);
    EXPECT_EQ(TheComModule().RegisterServer(), E_ACCESSDENIED);
    EXPECT_EQ(m_classKey.Dump(), L"");
    std::wstring path;
    EXPECT_NE(RegisteredLibraryPath(&path), S_OK);
    EXPECT_EQ(TheComModule().UnregisterServer(), E_ACCESSDENIED);
}

TEST_F(ServerTest, MissingScriptFails) {
    EXPECT_EQ(TheComModule().UpdateRegistryFromResource(999, true),
              HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(m_classKey.Dump(), L"");
}

} // namespace
