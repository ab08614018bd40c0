#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "com_module.h"
#include "module_fixture.h"
#include "sample_object.h"

namespace {

class ClassFactoryTest : public ModuleTest {
protected:
    IClassFactory* Factory(REFCLSID clsid = kSampleClsid) {
        void* factory = nullptr;
        EXPECT_EQ(TheComModule().GetClassObject(clsid, IID_IClassFactory, &factory), S_OK);
        return static_cast<IClassFactory*>(factory);
    }
};

TEST_F(ClassFactoryTest, GetClassObjectAnswersTheCachedFactory) {
    void* out = &out;
    EXPECT_EQ(TheComModule().GetClassObject(kSampleClsid, IID_IClassFactory, nullptr), E_POINTER);
    // {00000000-...-000000000001}: no class of this module.
    const CLSID other = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    EXPECT_EQ(TheComModule().GetClassObject(other, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    out = &out;
    EXPECT_EQ(TheComModule().GetClassObject(kSampleClsid, IID_IPersist, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    IClassFactory* first = Factory();
    void* unknown = nullptr;
    ASSERT_EQ(TheComModule().GetClassObject(kSampleClsid, IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(first));
    IClassFactory* throwing = Factory(kThrowingClsid);
    EXPECT_NE(throwing, first);
    static_cast<IUnknown*>(unknown)->Release();
    first->Release();
    throwing->Release();
}

TEST_F(ClassFactoryTest, ClientReferencesHoldOneModuleLock) {
    IClassFactory* factory = Factory();
    EXPECT_EQ(Locks(), 1);
    factory->AddRef();
    IClassFactory* again = Factory();
    EXPECT_EQ(again, factory);
    EXPECT_EQ(Locks(), 1);
    again->Release();
    factory->Release();
    EXPECT_EQ(Locks(), 1);
    EXPECT_EQ(TheComModule().CanUnloadNow(), S_FALSE);
    // Down to the class table's own reference.
    EXPECT_EQ(factory->Release(), 1u);
    EXPECT_EQ(Locks(), 0);
    EXPECT_EQ(TheComModule().CanUnloadNow(), S_OK);
}

TEST_F(ClassFactoryTest, LockServerCountsEachCall) {
    IClassFactory* factory = Factory();
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory->Release();
    EXPECT_EQ(Locks(), 2);
    EXPECT_EQ(TheComModule().CanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(Locks(), 0);
}

TEST_F(ClassFactoryTest, CreateInstanceMakesObjectsThatHoldTheModule) {
    IClassFactory* factory = Factory();
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPersist, nullptr), E_POINTER);
    std::vector<IPersist*> objects(3);
    for (IPersist*& object : objects)
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPersist, reinterpret_cast<void**>(&object)), S_OK);
    factory->Release();
    EXPECT_EQ(CSample::s_live, 3);
    EXPECT_EQ(Locks(), 3);
    EXPECT_EQ(TheComModule().CanUnloadNow(), S_FALSE);
    for (IPersist* object : objects)
        object->Release();
    EXPECT_EQ(TheComModule().CanUnloadNow(), S_OK);
}

TEST_F(ClassFactoryTest, CreateInstanceRefusesWhatItCannotMake) {
    IClassFactory* factory = Factory();
    void* out = &out;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CSample::s_live, 0);

    TestOuter outer;
    out = &out;
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IPersist, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CSample::s_live, 0);
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    IOleWindow* window = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)), S_OK);
    EXPECT_EQ(outer.refs, 2u);
    window->Release();
    outer.inner->Release();
    factory->Release();

    IClassFactory* throwing = Factory(kThrowingClsid);
    CThrowingSample::s_noMemory = true;
    out = &out;
    EXPECT_EQ(throwing->CreateInstance(nullptr, IID_IPersist, &out), E_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);
    throwing->Release();
}

// Clean-ups run at Term, newest first, and once.
TEST_F(ClassFactoryTest, TermRunsTheCleanUpsNewestFirst) {
    static std::vector<int> ran;
    ran.clear();
    static int first = 1, second = 2;
    auto record = [](void* data) { ran.push_back(*static_cast<int*>(data)); };
    ASSERT_EQ(TheComModule().AddTermFunc(record, &first), S_OK);
    ASSERT_EQ(TheComModule().AddTermFunc(record, &second), S_OK);
    TheComModule().Term();
    EXPECT_EQ(ran, (std::vector<int>{2, 1}));
    TheComModule().Init(s_classes, ::GetModuleHandleW(nullptr), nullptr);
    TheComModule().Term();
    EXPECT_EQ(ran.size(), 2u);
    TheComModule().Init(s_classes, ::GetModuleHandleW(nullptr), nullptr);
}

} // namespace
