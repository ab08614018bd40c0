#include <windows.h>

#include <gtest/gtest.h>

#include "import_patch.h"

namespace {

constexpr DWORD kFakeProcessId = 0x4242;

DWORD WINAPI FakeGetCurrentProcessId() {
    return kFakeProcessId;
}

// Calls through this program's import slot every time.
__attribute__((noinline)) DWORD AskProcessId() {
    return ::GetCurrentProcessId();
}

void* Fake() {
    return reinterpret_cast<void*>(&FakeGetCurrentProcessId);
}

TEST(ImportPatch, SwapsASlotAndPutsItBack) {
    const DWORD real = AskProcessId();
    ASSERT_NE(real, kFakeProcessId);
    {
        // The DLL's name matches without case.
        const ImportPatch patch(::GetModuleHandleW(nullptr), {{"KERNEL32.DLL", "GetCurrentProcessId", Fake()}});
        EXPECT_EQ(patch.PatchedSlots(), 1u);
        EXPECT_EQ(AskProcessId(), kFakeProcessId);
    }
    EXPECT_EQ(AskProcessId(), real);
}

TEST(ImportPatch, TouchesOnlyWhatMatches) {
    const DWORD real = AskProcessId();
    const ImportPatch patch(::GetModuleHandleW(nullptr), {{"kernel32.dll", "NoSuchFunction", Fake()},
                                                          {"user32.dll", "GetCurrentProcessId", Fake()},
                                                          {"kernel32.dll", "getcurrentprocessid", Fake()}});
    EXPECT_EQ(patch.PatchedSlots(), 0u);
    EXPECT_EQ(AskProcessId(), real);
    // Not a module: nothing to patch, nothing broken.
    static const char notAModule[4096] = {};
    const ImportPatch none(reinterpret_cast<HMODULE>(const_cast<char*>(notAModule)),
                           {{"kernel32.dll", "GetCurrentProcessId", Fake()}});
    EXPECT_EQ(none.PatchedSlots(), 0u);
}

} // namespace
