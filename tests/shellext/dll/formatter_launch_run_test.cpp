// The format item chosen for real: the handler starts the formatter beside
// it, which opens its dialog on the drive, shown. The formatter brings the
// simulated machine with its stand-in device manager; the handler's own calls
// reach the system.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "cardshel_library.h"
#include "cardwell_fixture.h"
#include "dialog_driver.h"
#include "handler_client.h"
#include "program_run.h"
#include "resource.h"
#include "sim_api.h"
#include "unique_handle.h"

namespace {

BOOL CALLBACK FindOtherMainDialog(HWND window, LPARAM found) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == ::GetCurrentProcessId() || !FindProcessDialog(process, IDC_DRIVE))
        return TRUE;
    *reinterpret_cast<DWORD*>(found) = process;
    return FALSE;
}

// The process of another program's main dialog, or 0.
DWORD FindFormatterProcess() {
    DWORD found = 0;
    ::EnumWindows(&FindOtherMainDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

DWORD WaitForFormatterProcess(DWORD timeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
        if (const DWORD process = FindFormatterProcess())
            return process;
        HandlePendingMessages();
        ::Sleep(100);
    }
    return 0;
}

class ChosenItem : public CardwellTest {};

TEST_F(ChosenItem, OpensTheFormattersDialogOnTheDrive) {
    const CardImage e = Card(L"e.img");
    const CardImage f = Card(L"f.img");
    const std::wstring scenario = Scenario(CardIn('E', 1, e) + CardIn('F', 2, f));
    ASSERT_TRUE(::SetEnvironmentVariableW(kScenarioVariable, scenario.c_str()));

    CardshelLibrary library;
    ASSERT_TRUE(library.IsLoaded());
    HandlerClient handler(library);
    ASSERT_TRUE(handler.IsValid());
    ASSERT_EQ(S_OK, handler.Select({L"E:\\"}));
    ASSERT_EQ(S_OK, handler.Invoke());

    const DWORD process = WaitForFormatterProcess(30000);
    ASSERT_NE(0u, process) << "no formatter dialog appeared";
    const UniqueHandle running(::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, process));
    const HWND dialog = WaitForMainDialog(process);
    ASSERT_NE(nullptr, dialog);
    // Started hidden, the dialog still shows itself.
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_EQ(std::vector<std::wstring>{L"E:\\"}, ListItems(dialog, IDC_DRIVE)) << "the drive of the menu alone";

    Click(dialog, IDCANCEL);
    ASSERT_TRUE(running.IsValid());
    if (::WaitForSingleObject(running.Get(), 30000) != WAIT_OBJECT_0) {
        ::TerminateProcess(running.Get(), 1);
        ADD_FAILURE() << "the formatter did not end when closed";
    }
    EXPECT_TRUE(NothingWritten());
}

} // namespace
