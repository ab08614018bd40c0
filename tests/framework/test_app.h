#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "win_app.h"

// The application object of a test: it counts what the exception barrier
// reports, and its start-up runs the message loop only when told to.
class TestApp : public CWinApp {
public:
    static constexpr int kExitCode = 37;

    BOOL InitInstance() override {
        if (m_runLoop)
            ::PostQuitMessage(0);
        return m_runLoop;
    }
    int ExitInstance() override { return kExitCode; }
    void ReportCallbackFailure() override { ++m_failures; }

    BOOL m_runLoop = FALSE;
    int m_failures = 0;
};

// One application object per test, tied to this program's module.
class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr))); }

    TestApp m_app;
};
