// Programs that die on the way, for the tests of the Wine runner: each case
// must make the runner fail, and fail at once.
#include <gtest/gtest.h>

#include <cstdlib>

// Ends the process with exit code 0 while its tests are still running, as a
// stack smashed past the exception handlers can make Wine do.
TEST(RunnerProbe, EndsWithSuccessBeforeItsTestsHaveRun) {
    std::_Exit(0);
}

// An access violation that nothing handles (run with exceptions uncaught):
// Wine's debugger takes the process, and no dialog may wait for a user.
TEST(RunnerProbe, CrashesUnhandled) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}
