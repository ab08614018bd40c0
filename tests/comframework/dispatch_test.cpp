#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include "com_ptr.h"
#include "test_dual_object.h"

namespace {

class DispatchTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_EQ(TheComModule().RegisterServer(), S_OK);
        ASSERT_EQ(ComCreateInstance<CTestDual>(nullptr, IID_IDispatch, reinterpret_cast<void**>(m_dispatch.Receive())),
                  S_OK);
    }
    void TearDown() override {
        m_dispatch.Reset();
        ServerTest::TearDown();
    }

    ComPtr<IDispatch> m_dispatch;
};

TEST_F(DispatchTest, CountsOneTypeInfo) {
    UINT count = 0;
    EXPECT_EQ(m_dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(m_dispatch->GetTypeInfoCount(nullptr), E_POINTER);
}

TEST_F(DispatchTest, GivesTheInterfacesTypeInfoFromTheRegisteredLibrary) {
    ComPtr<ITypeInfo> typeInfo;
    ASSERT_EQ(m_dispatch->GetTypeInfo(0, 0, typeInfo.Receive()), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(typeInfo->GetTypeAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualIID(attributes->guid, IID_ITestDual));
    typeInfo->ReleaseTypeAttr(attributes);

    // One per process, the same for every object and call.
    ComPtr<IDispatch> other;
    ASSERT_EQ(ComCreateInstance<CTestDual>(nullptr, IID_IDispatch, reinterpret_cast<void**>(other.Receive())), S_OK);
    ComPtr<ITypeInfo> again;
    ASSERT_EQ(other->GetTypeInfo(0, 0x0411, again.Receive()), S_OK);
    EXPECT_EQ(again.Get(), typeInfo.Get());

    ITypeInfo* none = typeInfo.Get();
    EXPECT_EQ(m_dispatch->GetTypeInfo(1, 0, &none), DISP_E_BADINDEX);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(m_dispatch->GetTypeInfo(0, 0, nullptr), E_POINTER);
}

TEST_F(DispatchTest, NamesAndCallsGoThroughTheTypeInfo) {
    wchar_t answer[] = L"Answer";
    wchar_t nothing[] = L"Nothing";
    LPOLESTR names[] = {answer};
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(m_dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 1);
    names[0] = nothing;
    EXPECT_EQ(m_dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(m_dispatch->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id), DISP_E_UNKNOWNINTERFACE);

    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    ::VariantInit(&result);
    ASSERT_EQ(m_dispatch->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 42);
    EXPECT_EQ(m_dispatch->Invoke(7, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(m_dispatch->Invoke(1, IID_IDispatch, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

// Loaded once, the type information outlives the library's registration
// until the module's Term; after it the next use loads it anew.
TEST_F(DispatchTest, TypeInfoIsKeptUntilTerm) {
    ComPtr<ITypeInfo> typeInfo;
    ASSERT_EQ(m_dispatch->GetTypeInfo(0, 0, typeInfo.Receive()), S_OK);
    typeInfo.Reset();
    ASSERT_EQ(TheComModule().UnregisterServer(), S_OK);
    EXPECT_EQ(m_dispatch->GetTypeInfo(0, 0, typeInfo.Receive()), S_OK);
    typeInfo.Reset();
    m_dispatch.Reset();

    TheComModule().Term();
    TheComModule().Init(s_classes, ::GetModuleHandleW(nullptr), &LIBID_ComFrameworkTestLib);
    ASSERT_EQ(ComCreateInstance<CTestDual>(nullptr, IID_IDispatch, reinterpret_cast<void**>(m_dispatch.Receive())),
              S_OK);
    EXPECT_EQ(m_dispatch->GetTypeInfo(0, 0, typeInfo.Receive()), TYPE_E_LIBNOTREGISTERED);
    EXPECT_FALSE(typeInfo);
    UINT count = 0;
    EXPECT_EQ(m_dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
}

} // namespace
