#include "hub_run_fixture.h"

#include <cstdlib>

#include "dialog_driver.h"
#include "program_run.h"
#include "sim_api.h"
#include "test_files.h"
#include "text.h"

const std::string kSystemDisk = "disk 9 sectors 65536\ndrive C disk 9\ndrive C attach fixed-disk\n";

std::wstring FormatOut() {
    const char* out = std::getenv("CARDWELL_FORMAT_OUT");
    return out ? Widen(out) + L"\\" : std::wstring();
}

HubRunTest::HubRunTest() : m_strings(DistributionFolder() + L"Cardwell.exe") {}

void HubRunTest::Launch(const std::wstring& arguments, const std::wstring& scenario) {
    m_program = std::make_unique<MachineProgram>(DistributionFolder() + L"Cardwell.exe", arguments, scenario,
                                                 OwnFolder() + kMachineLibraryName);
}

DWORD HubRunTest::WaitForExit() {
    DWORD code = kProgramDidNotRun;
    return m_program->WaitForExit(60000, code) ? code : kProgramDidNotRun;
}

DWORD HubRunTest::RunSilently(const std::wstring& arguments, const std::wstring& scenario) {
    Launch(arguments, scenario);
    return WaitForExit();
}

void HubRunTest::AnswerBox(UINT id, int button) {
    const ShownBox box = WaitForMessageBox(m_program->ProcessId());
    ASSERT_NE(box.window, nullptr) << "no message box for string " << id;
    EXPECT_EQ(box.text, m_strings.Get(id));
    Answer(box, button);
    EXPECT_TRUE(WaitUntilGone(box.window));
}
