#include <windows.h>

#include <gtest/gtest.h>

#include "com_object.h"
#include "module_fixture.h"
#include "sample_object.h"

namespace {

class ComObjectTest : public ModuleTest {
protected:
    // A new sample object alone, through its IUnknown.
    IUnknown* MakeSample() {
        void* object = nullptr;
        EXPECT_EQ(ComCreateInstance<CSample>(nullptr, IID_IUnknown, &object), S_OK);
        return static_cast<IUnknown*>(object);
    }
};

TEST_F(ComObjectTest, AnswersItsTableAndKeepsOneIdentity) {
    IUnknown* unknown = MakeSample();
    ASSERT_NE(unknown, nullptr);

    IPersistStream* stream = nullptr;
    IPersist* persist = nullptr;
    IOleWindow* window = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&stream)), S_OK);
    ASSERT_EQ(unknown->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)), S_OK);
    ASSERT_EQ(unknown->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)), S_OK);
    // IPersist is the one inside IPersistStream; IUnknown is the first entry.
    EXPECT_EQ(static_cast<IPersist*>(stream), persist);
    EXPECT_EQ(static_cast<IUnknown*>(stream), unknown);
    EXPECT_NE(static_cast<void*>(window), static_cast<void*>(stream));
    CLSID clsid = {};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, kSampleClsid));

    // Every interface gives the same IUnknown back.
    for (IUnknown* through : {static_cast<IUnknown*>(stream), static_cast<IUnknown*>(persist),
                              static_cast<IUnknown*>(window)}) {
        IUnknown* identity = nullptr;
        ASSERT_EQ(through->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(identity, unknown);
        identity->Release();
    }

    void* missing = &missing;
    EXPECT_EQ(unknown->QueryInterface(IID_IDispatch, &missing), E_NOINTERFACE);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(unknown->QueryInterface(IID_IPersist, nullptr), E_POINTER);

    window->Release();
    persist->Release();
    stream->Release();
    EXPECT_EQ(CSample::s_live, 1);
    unknown->Release();
}

TEST_F(ComObjectTest, EachLiveObjectHoldsOneModuleLock) {
    IUnknown* first = MakeSample();
    IUnknown* second = MakeSample();
    EXPECT_EQ(Locks(), 2);
    EXPECT_EQ(TheComModule().CanUnloadNow(), S_FALSE);
    // References are not locks.
    EXPECT_EQ(first->AddRef(), 2u);
    EXPECT_EQ(Locks(), 2);
    EXPECT_EQ(first->Release(), 1u);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(CSample::s_live, 1);
    EXPECT_EQ(Locks(), 1);
    second->Release();
    EXPECT_EQ(Locks(), 0);
    EXPECT_EQ(TheComModule().CanUnloadNow(), S_OK);
}

TEST_F(ComObjectTest, CreatorDestroysAnObjectThatLacksTheInterface) {
    void* object = &object;
    EXPECT_EQ(ComCreateInstance<CSample>(nullptr, IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CSample::s_live, 0);
    EXPECT_EQ(Locks(), 0);
    EXPECT_EQ(ComCreateInstance<CSample>(nullptr, IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(ComObjectTest, AggregatedObjectDelegatesToItsOuter) {
    TestOuter outer;
    ASSERT_EQ(ComCreateInstance<CSample>(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    EXPECT_EQ(Locks(), 1);

    // Through the outer object, as its clients see it.
    IPersist* persist = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)), S_OK);
    EXPECT_EQ(outer.refs, 2u);
    IUnknown* identity = nullptr;
    ASSERT_EQ(persist->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, &outer);
    identity->Release();
    persist->AddRef();
    EXPECT_EQ(outer.refs, 3u);
    persist->Release();
    persist->Release();
    EXPECT_EQ(outer.refs, 1u);

    // The inner unknown answers for itself.
    IUnknown* inner = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
    EXPECT_EQ(inner, outer.inner);
    EXPECT_EQ(inner->Release(), 1u);
    void* missing = &missing;
    EXPECT_EQ(outer.inner->QueryInterface(IID_IDispatch, &missing), E_NOINTERFACE);
    EXPECT_EQ(missing, nullptr);

    EXPECT_EQ(outer.inner->Release(), 0u);
    EXPECT_EQ(CSample::s_live, 0);
    EXPECT_EQ(Locks(), 0);
}

TEST_F(ComObjectTest, ThrowingBodiesAnswerTheirHresult) {
    IUnknown* unknown = MakeSample();
    IOleWindow* window = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)), S_OK);
    EXPECT_EQ(window->ContextSensitiveHelp(TRUE), E_OUTOFMEMORY);
    EXPECT_EQ(window->ContextSensitiveHelp(FALSE), E_UNEXPECTED);
    window->Release();
    unknown->Release();
}

TEST_F(ComObjectTest, FailedConstructionLeavesNoLock) {
    for (bool noMemory : {true, false}) {
        CThrowingSample::s_noMemory = noMemory;
        void* object = &object;
        EXPECT_EQ(ComCreateInstance<CThrowingSample>(nullptr, IID_IUnknown, &object),
                  noMemory ? E_OUTOFMEMORY : E_UNEXPECTED);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(Locks(), 0);
    }
}

} // namespace
