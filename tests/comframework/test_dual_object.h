#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "com_module.h"
#include "com_object.h"
#include "dispatch_impl.h"
#include "scratch_key.h"
#include "test_dual.h"

// The class of this program's type library, made as a server's class is:
// IDispatch from the library (declared for the locale 0x0409), its registry
// entries from the resource script (HKEY_CURRENT_USER\Software\CardwellTests\ComModule).
class CTestDual : public ComObjectRoot,
                  public DispatchImpl<ITestDual, &IID_ITestDual, &LIBID_ComFrameworkTestLib, 1, 0, 0x0409> {
public:
    COM_DECLARE_REGISTRY_RESOURCE(101)

    COM_BEGIN_INTERFACE_MAP(CTestDual)
        COM_INTERFACE_ENTRY(ITestDual)
        COM_INTERFACE_ENTRY2(IDispatch, ITestDual)
    COM_END_INTERFACE_MAP()

    STDMETHODIMP Answer(LONG* value) override {
        *value = 42;
        return S_OK;
    }
};

// The module set up as the test program's own server: its class table holds
// CTestDual and it carries the type library; its registration is undone
// after every test.
class ServerTest : public testing::Test {
protected:
    void SetUp() override { TheComModule().Init(s_classes, ::GetModuleHandleW(nullptr), &LIBID_ComFrameworkTestLib); }
    void TearDown() override {
        TheComModule().UnregisterServer();
        TheComModule().Term();
        EXPECT_EQ(TheComModule().GetLockCount(), 0);
    }

    // Where the class's script writes.
    ScratchKey m_classKey{L"ComModule"};

    static inline ComClassEntry s_classes[] = {
        MakeClassEntry<CTestDual>(CLSID_TestDual),
        {},
    };
};
