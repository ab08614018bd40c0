// A program driven while it runs, as the formatter's dialog will be: the
// machine installed before its first instruction, device changes broadcast
// into it, a write held while the test looks, the log read meanwhile.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "control_protocol.h"
#include "dialog_host.h"
#include "machine_program.h"
#include "temp_folder.h"
#include "test_files.h"
#include "text.h"
#include "whole_file.h"

namespace {

constexpr DWORD kLimitMs = 60000;
constexpr DWORD kPollMs = 10;

std::wstring HostProgram() {
    return OwnFolder() + L"sim_dialog_host.exe";
}

std::wstring Title(HWND window) {
    wchar_t text[128] = {};
    ::GetWindowTextW(window, text, 128);
    return text;
}

// The title once it is the one expected, or the last one seen when the time passed first.
std::wstring AwaitTitle(HWND window, const std::wstring& expected) {
    const DWORD start = ::GetTickCount();
    while (Title(window) != expected && ::GetTickCount() - start < kLimitMs)
        ::Sleep(kPollMs);
    return Title(window);
}

// A press on one of the host's buttons, handled when this returns.
void Press(HWND window, WORD command) {
    DWORD_PTR result = 0;
    ASSERT_NE(::SendMessageTimeoutW(window, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0, SMTO_NORMAL, kLimitMs,
                                    &result),
              0);
}

// The lines after the last one that is `marker`.
std::vector<std::string> After(const std::vector<std::string>& log, const std::string& marker) {
    const auto last = std::find(log.rbegin(), log.rend(), marker);
    EXPECT_NE(last, log.rend()) << marker;
    return std::vector<std::string>(last.base(), log.end());
}

bool AnsweredTrue(const std::vector<WindowAnswer>& answers, HWND window) {
    return std::any_of(answers.begin(), answers.end(), [&](const WindowAnswer& answer) {
        return answer.window == window && answer.answered && answer.result == TRUE;
    });
}

class ControlChannelTest : public ::testing::Test {
protected:
    std::wstring Scenario(const std::string& extra) const {
        const std::string text =
            "disk 1 sectors 65536\ndrive E disk 1\nlog " + m_folder.FileText(L"calls.log") + "\n" + extra;
        const std::wstring path = m_folder.File(L"scenario.txt");
        EXPECT_TRUE(WriteWhole(path, std::vector<std::uint8_t>(text.begin(), text.end())));
        return path;
    }

    // The log the stand-in left at the program's exit.
    std::vector<std::string> LogFile() const {
        const std::vector<std::uint8_t> bytes = ReadWhole(m_folder.File(L"calls.log"));
        return control::Lines(std::string(bytes.begin(), bytes.end()));
    }

    // Starts the host and waits for its window.
    HWND StartHost(std::unique_ptr<MachineProgram>& program, const std::string& extra) const {
        program = std::make_unique<MachineProgram>(HostProgram(), L"", Scenario(extra));
        return program->WaitForWindow(kHostWindowClass, kLimitMs);
    }

    static DWORD ExitCode(const MachineProgram& program) {
        DWORD code = 0;
        return program.WaitForExit(kLimitMs, code) ? code : ~0u;
    }

    // Close, with nothing running, ends the host as the dialog ends.
    static void ExpectClosed(HWND window, const MachineProgram& program) {
        Press(window, kHostClose);
        EXPECT_EQ(ExitCode(program), DWORD(kHostClosed));
    }

    TempFolder m_folder;
};

TEST_F(ControlChannelTest, TheAdministratorCheckMeetsTheMachineBeforeTheLibraryLoads) {
    const char* const kOpen = "OpenProcessToken access=0x8";
    const char* const kLengthQuery = "GetTokenInformation TokenGroups size=0 -> fail";
    const char* const kAllocate = "AllocateAndInitializeSid S-1-5-32-544";
    const char* const kFree = "FreeSid S-1-5-32-544";
    const char* const kClose = "CloseHandle token";
    struct Case {
        const char* scenario;
        DWORD exitCode;
        std::vector<std::string> log; // the log from its start; the library's load comes next when it exits 0
    };
    const Case cases[] = {
        {"", kHostClosed,
         {kOpen, kLengthQuery, "GetTokenInformation TokenGroups size=112", kAllocate,
          "EqualSid S-1-1-0 S-1-5-32-544 unequal", "EqualSid S-1-5-32-544 S-1-5-32-544 equal", kFree, kClose}},
        {"user standard", kHostNotAdmin,
         {kOpen, kLengthQuery, "GetTokenInformation TokenGroups size=88", kAllocate,
          "EqualSid S-1-1-0 S-1-5-32-544 unequal", "EqualSid S-1-5-32-545 S-1-5-32-544 unequal",
          "EqualSid S-1-5-4 S-1-5-32-544 unequal", "EqualSid S-1-5-11 S-1-5-32-544 unequal", kFree, kClose}},
        {"fail OpenProcessToken", kHostNoToken, {"OpenProcessToken access=0x8 -> fail"}},
        {"token length-query-succeeds", kHostLengthKnown, {kOpen, "GetTokenInformation TokenGroups size=0", kClose}},
        {"fail GetTokenInformation", kHostNoGroups,
         {kOpen, kLengthQuery, "GetTokenInformation TokenGroups size=112 -> fail", kClose}},
        {"fail AllocateAndInitializeSid", kHostNoSid,
         {kOpen, kLengthQuery, "GetTokenInformation TokenGroups size=112", "AllocateAndInitializeSid S-1-5-32-544 -> fail",
          kClose}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        MachineProgram program(HostProgram(), L"", Scenario(c.scenario));
        if (c.exitCode == kHostClosed) {
            const HWND window = program.WaitForWindow(kHostWindowClass, kLimitMs);
            ASSERT_NE(window, nullptr);
            Press(window, kHostClose);
        }
        ASSERT_EQ(ExitCode(program), c.exitCode);
        std::vector<std::string> log = LogFile();
        if (c.exitCode == kHostClosed) {
            ASSERT_GT(log.size(), c.log.size());
            EXPECT_EQ(log[c.log.size()].rfind("LoadLibraryExW ", 0), 0u) << log[c.log.size()];
            log.resize(c.log.size());
        }
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(ControlChannelTest, DeviceChangesAreBroadcastIntoTheProgram) {
    std::unique_ptr<MachineProgram> program;
    const HWND window = StartHost(program, "");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(AwaitTitle(window, L"drives E"), L"drives E");
    const RunningMachine& machine = program->Machine();

    // A card arrives in F:; the broadcast returns once the window has answered.
    machine.Send("disk 2 sectors 65536\ndrive F disk 2");
    EXPECT_TRUE(AnsweredTrue(machine.BroadcastArrival("F"), window));
    EXPECT_EQ(Title(window), L"drives EF");
    const std::vector<std::string> refresh = {"DDEnumSDDrive", "DDChkSDCard drive=5", "DDChkSDCard drive=6"};
    EXPECT_EQ(After(machine.Log(), "Control broadcast arrival volume F"), refresh);

    // Another kind of device is answered and changes nothing.
    EXPECT_TRUE(AnsweredTrue(machine.BroadcastPortArrival("COM3"), window));
    EXPECT_TRUE(After(machine.Log(), "Control broadcast arrival port COM3").empty());

    // The card leaves F:, then the hub lists F: only.
    machine.Send("hub drive F status 0");
    EXPECT_TRUE(AnsweredTrue(machine.BroadcastRemoval("F"), window));
    EXPECT_EQ(Title(window), L"drives E");
    machine.Send("hub drive F status 1\nhub mask 0x40");
    EXPECT_TRUE(AnsweredTrue(machine.BroadcastArrival("F"), window));
    EXPECT_EQ(Title(window), L"drives F");

    // A statement the machine does not understand is refused with its line.
    EXPECT_THROW(machine.Send("hub mask 0x40\nhub mask"), std::runtime_error);
    ExpectClosed(window, *program);
}

TEST_F(ControlChannelTest, AHeldWriteWaitsUntilTheTestLetsItGo) {
    std::unique_ptr<MachineProgram> program;
    const HWND window = StartHost(program, "disk 1 hold-after-writes 2");
    ASSERT_NE(window, nullptr);
    const RunningMachine& machine = program->Machine();

    Press(window, kHostStart);
    ASSERT_TRUE(machine.WaitUntilHeld(1, kLimitMs));
    // While the worker waits the program keeps answering: Close is refused.
    EXPECT_EQ(Title(window), L"formatting");
    Press(window, kHostClose);
    EXPECT_EQ(Title(window), L"busy");
    const std::vector<std::string> held = machine.Log();
    EXPECT_EQ(std::count_if(held.begin(), held.end(), [](const std::string& line) { return line.rfind("WriteFile", 0) == 0; }),
              2);
    EXPECT_EQ(held.back(), "HoldWrite disk:1 after=2");

    machine.Release(1);
    EXPECT_EQ(AwaitTitle(window, kTitleFormatted), kTitleFormatted);
    const std::vector<std::string> worker = {
        "SetThreadExecutionState 0x80000001 thread=1",
        "CreateFileW \\\\.\\E: access=0xC0000000 share=0x3 disposition=3 flags=0x0",
        "DeviceIoControl volume:E IOCTL_STORAGE_GET_DEVICE_NUMBER",
        "CreateFileW \\\\.\\PhysicalDrive1 access=0xC0000000 share=0x3 disposition=3 flags=0x20000000",
        "CloseHandle volume:E",
        "WriteFile disk:1 offset=0 bytes=512",
        "WriteFile disk:1 offset=512 bytes=512",
        "HoldWrite disk:1 after=2",
        "Control release 1",
        "HoldWrite disk:1 released",
        "WriteFile disk:1 offset=1024 bytes=512",
        "WriteFile disk:1 offset=1536 bytes=512",
        "CloseHandle disk:1",
        "SetThreadExecutionState 0x80000000 thread=1",
    };
    EXPECT_EQ(After(machine.Log(), "CreateThread stack=0 flags=0x0 thread=1"), worker);

    // The help viewer is asked for and never started.
    Press(window, kHostHelp);
    EXPECT_EQ(Title(window), kTitleHelpStarted);
    const std::string helpFile = Narrow(HostProgram().c_str());
    const std::vector<std::string> help = {
        "CreateProcessW app=(none) inherit=0 flags=0x30 startup=0x1 show=5 command=hh.exe " +
            helpFile.substr(0, helpFile.size() - 3) + "chm",
        "CloseHandle thread",
        "CloseHandle process",
    };
    EXPECT_EQ(After(machine.Log(), "SetThreadExecutionState 0x80000000 thread=1"), help);

    ExpectClosed(window, *program);
    EXPECT_EQ(After(LogFile(), "SetThreadExecutionState 0x80000000 thread=1"), help);
}

TEST_F(ControlChannelTest, TheWorkerAndTheViewerFailWhenAsked) {
    std::unique_ptr<MachineProgram> program;
    const HWND window = StartHost(program, "fail CreateThread\nfail CreateProcessW");
    ASSERT_NE(window, nullptr);
    Press(window, kHostStart);
    EXPECT_EQ(Title(window), kTitleNoThread + std::to_wstring(ERROR_NOT_ENOUGH_MEMORY));
    Press(window, kHostHelp);
    EXPECT_EQ(Title(window), kTitleHelpFailed + std::to_wstring(ERROR_FILE_NOT_FOUND));
    const std::vector<std::string> log = program->Machine().Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "CreateThread stack=0 flags=0x0 -> fail"), log.end());
    EXPECT_EQ(log.back().rfind("CreateProcessW app=(none) ", 0), 0u);
    EXPECT_EQ(log.back().substr(log.back().size() - 8), " -> fail");
    ExpectClosed(window, *program);
}

TEST_F(ControlChannelTest, TheProgramEndsWhileAWriteIsHeld) {
    std::unique_ptr<MachineProgram> program;
    const HWND window = StartHost(program, "disk 1 hold-after-writes 0");
    ASSERT_NE(window, nullptr);
    Press(window, kHostStart);
    ASSERT_TRUE(program->Machine().WaitUntilHeld(1, kLimitMs));
    ASSERT_TRUE(::PostMessageW(window, WM_COMMAND, MAKEWPARAM(kHostExitNow, BN_CLICKED), 0));
    EXPECT_EQ(ExitCode(*program), DWORD(kHostEndedNow));
    // The log is left all the same, and the channel is gone with the program.
    const std::vector<std::string> log = LogFile();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "HoldWrite disk:1 after=0");
    EXPECT_THROW(program->Machine().Log(), std::runtime_error);
}

} // namespace
