// The program's start-up: a message loop runs only when InitInstance asks
// for one, and the exit code is ExitInstance's either way.
#include <windows.h>

#include "test_app.h"

namespace {

constexpr UINT kQueued = WM_APP + 1;

bool TakeQueued() {
    MSG message;
    return ::PeekMessageW(&message, nullptr, kQueued, kQueued, PM_REMOVE) != FALSE;
}

class StartUpTest : public FrameworkTest {};

TEST_F(StartUpTest, TheMessageLoopRunsOnlyWhenInitInstanceAsks) {
    const HINSTANCE module = ::GetModuleHandleW(nullptr);
    ASSERT_TRUE(::PostThreadMessageW(::GetCurrentThreadId(), kQueued, 0, 0));
    EXPECT_EQ(AfxWinMain(module), TestApp::kExitCode);
    EXPECT_TRUE(TakeQueued()) << "a message loop ran";

    m_app.m_runLoop = TRUE;
    ASSERT_TRUE(::PostThreadMessageW(::GetCurrentThreadId(), kQueued, 0, 0));
    EXPECT_EQ(AfxWinMain(module), TestApp::kExitCode);
    EXPECT_FALSE(TakeQueued()) << "no message loop took what was posted";
}

} // namespace
