#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "com_module.h"
#include "sample_object.h"

// The module state set up as a DLL's process attach would, with the test
// classes, and torn down as its detach would; no object may outlive a test.
class ModuleTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TheComModule().GetLockCount(), 0);
        TheComModule().Init(s_classes, ::GetModuleHandleW(nullptr), nullptr);
    }
    void TearDown() override {
        TheComModule().Term();
        EXPECT_EQ(CSample::s_live, 0);
        EXPECT_EQ(TheComModule().GetLockCount(), 0);
    }

    static LONG Locks() { return TheComModule().GetLockCount(); }

    static inline ComClassEntry s_classes[] = {
        MakeClassEntry<CSample>(kSampleClsid),
        MakeClassEntry<CThrowingSample>(kThrowingClsid),
        {},
    };
};
