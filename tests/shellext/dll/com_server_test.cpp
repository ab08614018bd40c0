// CARDSHEL.dll's class factory, lock count and interfaces, called in-process
// through its exports; nothing here needs the registry.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include "cardshel.h"
#include "cardshel_library.h"
#include "com_ptr.h"

namespace {

// An outer object that counts the references its inner object passes on to it.
class CountingOuter final : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refCount; }
    STDMETHODIMP_(ULONG) Release() override { return --refCount; }

    ULONG refCount = 1; // the test's, on the stack
};

class ComServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library.IsLoaded());
        ASSERT_EQ(S_OK, library.GetClassObject(CLSID_CARDVERB, IID_IClassFactory,
                                               reinterpret_cast<void**>(factory.Receive())));
    }

    CardshelLibrary library;
    ComPtr<IClassFactory> factory;
};

TEST(ComServerExports, UnknownClassIsNotAvailable) {
    CardshelLibrary library;
    ASSERT_TRUE(library.IsLoaded());
    // The CLSID of the type library is no class.
    void* out = &out;
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, library.GetClassObject(LIBID_CARDSHELLib, IID_IClassFactory, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(E_POINTER, library.GetClassObject(CLSID_CARDVERB, IID_IClassFactory, nullptr));
}

TEST_F(ComServer, UnloadsOnlyWithoutHandlersFactoriesOrLocks) {
    // The factory held here keeps the module.
    EXPECT_EQ(S_FALSE, library.CanUnloadNow());
    ComPtr<IContextMenu> handler;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IContextMenu, reinterpret_cast<void**>(handler.Receive())));
    factory.Reset();
    EXPECT_EQ(S_FALSE, library.CanUnloadNow()) << "a live handler";
    handler.Reset();
    EXPECT_EQ(S_OK, library.CanUnloadNow());

    ASSERT_EQ(S_OK, library.GetClassObject(CLSID_CARDVERB, IID_IClassFactory,
                                           reinterpret_cast<void**>(factory.Receive())));
    EXPECT_EQ(S_OK, factory->LockServer(TRUE));
    factory.Reset();
    EXPECT_EQ(S_FALSE, library.CanUnloadNow()) << "a locked server";
    ASSERT_EQ(S_OK, library.GetClassObject(CLSID_CARDVERB, IID_IClassFactory,
                                           reinterpret_cast<void**>(factory.Receive())));
    EXPECT_EQ(S_OK, factory->LockServer(FALSE));
    factory.Reset();
    EXPECT_EQ(S_OK, library.CanUnloadNow());
}

TEST_F(ComServer, AggregatesOnlyThroughIUnknown) {
    CountingOuter outer;
    void* out = &out;
    EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, IID_IContextMenu, &out));
    EXPECT_EQ(nullptr, out);

    ComPtr<IUnknown> inner;
    ASSERT_EQ(S_OK, factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(inner.Receive())));
    EXPECT_EQ(1u, outer.refCount) << "the inner object holds no reference to its outer one";
    {
        ComPtr<IContextMenu> menu;
        ASSERT_EQ(S_OK, inner->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(menu.Receive())));
        EXPECT_EQ(2u, outer.refCount) << "the handler's references go to the outer object";
        // Its QueryInterface too: the outer object answers IUnknown with itself.
        ComPtr<IUnknown> identity;
        ASSERT_EQ(S_OK, menu->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.Receive())));
        EXPECT_EQ(static_cast<IUnknown*>(&outer), identity.Get());
    }
    EXPECT_EQ(1u, outer.refCount);
}

TEST_F(ComServer, AnswersItsFourInterfacesWithOneIdentity) {
    ComPtr<IUnknown> object;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(object.Receive())));
    ComPtr<ICARDVERB> verb;
    ComPtr<IDispatch> dispatch;
    ComPtr<IShellExtInit> init;
    ComPtr<IContextMenu> menu;
    ASSERT_EQ(S_OK, object->QueryInterface(IID_ICARDVERB, reinterpret_cast<void**>(verb.Receive())));
    ASSERT_EQ(S_OK, object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.Receive())));
    ASSERT_EQ(S_OK, object->QueryInterface(IID_IShellExtInit, reinterpret_cast<void**>(init.Receive())));
    ASSERT_EQ(S_OK, object->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(menu.Receive())));
    // IUnknown is the first interface of the table, and IDispatch is ICARDVERB.
    EXPECT_EQ(static_cast<void*>(verb.Get()), static_cast<void*>(object.Get()));
    EXPECT_EQ(static_cast<void*>(verb.Get()), static_cast<void*>(dispatch.Get()));
    ComPtr<IUnknown> fromMenu;
    ASSERT_EQ(S_OK, menu->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(fromMenu.Receive())));
    EXPECT_EQ(object.Get(), fromMenu.Get());

    void* out = &out;
    EXPECT_EQ(E_NOINTERFACE, object->QueryInterface(IID_IContextMenu2, &out));
    EXPECT_EQ(nullptr, out);

    UINT count = 0;
    EXPECT_EQ(S_OK, dispatch->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(E_POINTER, dispatch->GetTypeInfoCount(nullptr));
}

} // namespace
