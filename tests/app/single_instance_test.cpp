// A second start of Cardwell.exe while the test plays the running instance:
// it hands over to the running window and ends, unless it was started silent.
#include "cardwell_fixture.h"
#include "program_run.h"
#include "running_instance.h"
#include "test_files.h"
#include "test_window.h"

namespace {

// A second instance ends at once; no dialog of its own keeps it.
constexpr DWORD kQuickExitMs = 20000;

class SingleInstanceTest : public CardwellTest {
protected:
    void SetUp() override {
        CardwellTest::SetUp();
        ASSERT_TRUE(m_instance.IsValid()) << "another process holds the instance objects";
        ASSERT_NE(m_running.Get(), nullptr);
        ASSERT_NE(m_other.Get(), nullptr);
        ASSERT_TRUE(::SetForegroundWindow(m_other.Get()));
        HandlePendingMessages();
        ASSERT_EQ(::GetForegroundWindow(), m_other.Get());
    }

    // Starts a second instance with the arguments and no scenario, and
    // handles the activation it may have sent; its exit code.
    DWORD StartSecond(const std::wstring& arguments) {
        const DWORD code = RunProgram(OwnFolder() + L"Cardwell.exe", arguments, L"", kQuickExitMs);
        HandlePendingMessages();
        return code;
    }

    RunningInstance m_instance;
    TestWindow m_running{L"the running instance"};
    TestWindow m_other{L"another program"};
};

struct SecondStart {
    const char* name;
    const wchar_t* arguments;
};

// Anything but the silent switch: "-s" is none.
const SecondStart kSecondStarts[] = {
    {"NoArguments", L""},
    {"DriveOnly", L"e:"},
    {"UnknownWords", L"x y z"},
    {"DashSwitch", L"-s e:"},
};

class SecondStartTest : public SingleInstanceTest, public ::testing::WithParamInterface<SecondStart> {};

TEST_P(SecondStartTest, BringsTheRunningWindowToTheFront) {
    ASSERT_TRUE(m_instance.Publish(m_running.Get()));
    EXPECT_EQ(StartSecond(GetParam().arguments), 0u);
    EXPECT_EQ(::GetForegroundWindow(), m_running.Get());
}

INSTANTIATE_TEST_SUITE_P(Arguments, SecondStartTest, ::testing::ValuesIn(kSecondStarts),
                         [](const ::testing::TestParamInfo<SecondStart>& info) { return info.param.name; });

TEST_F(SingleInstanceTest, ANullWindowInTheMappingLeavesTheFrontAlone) {
    ASSERT_TRUE(m_instance.Publish(nullptr));
    EXPECT_EQ(StartSecond(L""), 0u);
    EXPECT_EQ(::GetForegroundWindow(), m_other.Get());
}

TEST_F(SingleInstanceTest, AStaleWindowInTheMappingLeavesTheFrontAlone) {
    HWND stale = nullptr;
    {
        const TestWindow gone(L"closed since");
        stale = gone.Get();
    }
    ASSERT_FALSE(::IsWindow(stale));
    ASSERT_TRUE(m_instance.Publish(stale));
    EXPECT_EQ(StartSecond(L""), 0u);
    EXPECT_EQ(::GetForegroundWindow(), m_other.Get());
}

TEST_F(SingleInstanceTest, ASilentStartDoesNotLookAndFormats) {
    ASSERT_TRUE(m_instance.Publish(m_running.Get()));
    const CardImage card = Card(L"card.img");
    const std::uint64_t before = card.Digest();

    EXPECT_EQ(RunCardwell(L"/s e:", Scenario(CardIn('E', 1, card))), 0u);
    HandlePendingMessages();
    EXPECT_NE(card.Digest(), before);
    EXPECT_FALSE(Calls("WriteFile disk:1").empty());
    EXPECT_EQ(::GetForegroundWindow(), m_other.Get());
}

} // namespace
