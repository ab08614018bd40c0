// The formatter's main dialog as a user meets it: Cardwell.exe started with
// the simulated machine, its windows read and pressed from this process.
#include <cstdlib>
#include <future>

#include "cardwell_fixture.h"
#include "case_name.h"
#include "dialog_driver.h"
#include "machine_program.h"
#include "program_run.h"
#include "program_strings.h"
#include "resource.h"
#include "sim_api.h"
#include "test_files.h"
#include "text.h"

namespace {

// The shell told that E: went away and came back, as after its format.
const std::vector<std::string> kShellToldAboutE = {"SHChangeNotify 0x80 E:\\", "SHChangeNotify 0x100 E:\\"};

class DialogTest : public CardwellTest {
protected:
    // Cardwell.exe with the machine from its first instruction.
    void Launch(const std::wstring& scenario, const std::wstring& arguments = L"") {
        m_program = std::make_unique<MachineProgram>(OwnFolder() + L"Cardwell.exe", arguments, scenario);
    }
    // The main dialog, once it is shown.
    void WaitForDialog() {
        m_dialog = WaitForMainDialog(m_program->ProcessId());
        ASSERT_NE(m_dialog, nullptr) << "the main dialog did not come up";
    }
    void Start(const std::wstring& scenario, const std::wstring& arguments = L"") {
        ASSERT_NO_FATAL_FAILURE(Launch(scenario, arguments));
        ASSERT_NO_FATAL_FAILURE(WaitForDialog());
    }

    // The next message box: its text must be the program's string, its
    // buttons the ones given; it is answered with the first of them.
    void ExpectBox(UINT id, std::vector<int> buttons = {IDOK}, int answer = IDOK) {
        const ShownBox box = WaitForMessageBox(m_program->ProcessId());
        ASSERT_NE(box.window, nullptr) << "no message box for string " << id;
        EXPECT_EQ(box.text, m_strings.Get(id));
        EXPECT_EQ(box.caption, m_strings.Get(IDS_CAPTION));
        EXPECT_EQ(box.buttons, buttons);
        Answer(box, answer);
        EXPECT_TRUE(WaitUntilGone(box.window));
    }

    // The generic error message with its code; its caption is the program's name.
    void ExpectError(const wchar_t* code) {
        const ShownBox box = WaitForMessageBox(m_program->ProcessId());
        ASSERT_NE(box.window, nullptr) << "no error message";
        EXPECT_EQ(box.caption, L"Cardwell");
        EXPECT_EQ(box.text, L"Unexpected Error! Error Code = " + std::wstring(code));
        Answer(box, IDOK);
        EXPECT_TRUE(WaitUntilGone(box.window));
    }

    // Sends a message the dialog may answer with a message box: the box, if
    // one comes, is expected to show the string and is answered; the result.
    LRESULT SendAnswering(UINT message, WPARAM wParam, UINT expectedBox) {
        const HWND dialog = m_dialog;
        auto result = std::async(std::launch::async, [=] { return ::SendMessageW(dialog, message, wParam, 0); });
        if (expectedBox != 0)
            ExpectBox(expectedBox);
        if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "the dialog did not answer message " << message;
            return 0;
        }
        return result.get();
    }

    // Start, then OK in the confirmation.
    void StartAndConfirm() {
        Click(m_dialog, IDOK);
        ExpectBox(IDS_CONFIRM_FORMAT, {IDOK, IDCANCEL});
    }

    // The card in E: formatted from the dialog, until its second write, which
    // waits for the test's release.
    void StartHeldFormat(const CardImage& card, const std::string& lines = "") {
        ASSERT_NO_FATAL_FAILURE(Start(Scenario(CardIn('E', 1, card) + "disk 1 hold-after-writes 1\n" + lines)));
        StartAndConfirm();
        ASSERT_TRUE(m_program->Machine().WaitUntilHeld(1, 30000));
    }

    // At rest: every control on but Start, which is on only with a card to
    // format, the bar empty. A message box that has just gone may leave the
    // dialog a moment before it gets there.
    void ExpectIdle(bool withCard = true) {
        const auto idle = [&] {
            for (int id : {IDC_DRIVE, IDC_QUICK, IDC_FULL, IDCANCEL, IDHELP})
                if (!IsControlEnabled(m_dialog, id))
                    return false;
            return ProgressPosition(m_dialog, IDC_PROGRESS) == 0;
        };
        for (const DWORD start = ::GetTickCount(); !idle() && ::GetTickCount() - start < 10000;)
            ::Sleep(10);
        for (int id : {IDC_DRIVE, IDC_QUICK, IDC_FULL, IDCANCEL, IDHELP})
            EXPECT_TRUE(IsControlEnabled(m_dialog, id)) << id;
        EXPECT_EQ(IsControlEnabled(m_dialog, IDOK), withCard);
        EXPECT_EQ(ProgressPosition(m_dialog, IDC_PROGRESS), 0);
    }

    // No card to format: an empty capacity, Start off, the format option set.
    void ExpectNoCardShown() {
        EXPECT_EQ(ControlText(m_dialog, IDC_CAPACITY), L"");
        EXPECT_FALSE(IsControlEnabled(m_dialog, IDOK));
        EXPECT_EQ(ButtonCheck(m_dialog, IDC_QUICK), BST_CHECKED);
        EXPECT_TRUE(IsControlEnabled(m_dialog, IDCANCEL));
        EXPECT_TRUE(IsControlEnabled(m_dialog, IDHELP));
    }

    // Waits until the dialog has handled what was posted to it so far: a
    // timer message posted behind it refreshes the list, which asks for the
    // drive mask once more.
    void WaitUntilHandled() {
        const auto asked = [&] {
            const std::vector<std::string> log = m_program->Machine().Log();
            return std::count(log.begin(), log.end(), std::string("DDEnumSDDrive"));
        };
        const auto before = asked();
        ::PostMessageW(m_dialog, WM_TIMER, 0, 0);
        for (const DWORD start = ::GetTickCount(); asked() == before && ::GetTickCount() - start < 30000;)
            ::Sleep(10);
        ASSERT_GT(asked(), before) << "the dialog did not get to its timer message";
    }

    DWORD CloseAndWait() {
        Click(m_dialog, IDCANCEL);
        return WaitForExit();
    }
    DWORD WaitForExit() {
        DWORD code = kProgramDidNotRun;
        return m_program->WaitForExit(60000, code) ? code : kProgramDidNotRun;
    }

    ProgramStrings m_strings{OwnFolder() + L"Cardwell.exe"};
    std::unique_ptr<MachineProgram> m_program;
    HWND m_dialog = nullptr;
};

TEST_F(DialogTest, ListsTheCardWithItsCapacity) {
    const CardImage card = Card(L"card.img");
    ASSERT_NO_FATAL_FAILURE(Start(Scenario(CardIn('E', 1, card))));
    EXPECT_EQ(ListItems(m_dialog, IDC_DRIVE), std::vector<std::wstring>{L"E:\\"});
    EXPECT_EQ(ControlText(m_dialog, IDC_CAPACITY), L"32.0MB");
    EXPECT_EQ(ButtonCheck(m_dialog, IDC_QUICK), BST_CHECKED);
    ExpectIdle();
    EXPECT_EQ(CloseAndWait(), 0u);
}

TEST_F(DialogTest, OnlySdDrivesWithACardAreListedInDriveOrder) {
    const CardImage e = Card(L"e.img"), g = Card(L"g.img", 4 * kSmallCard), h = Card(L"h.img");
    const std::string lines = CardIn('G', 2, g) + CardIn('E', 1, e) + CardIn('H', 3, h) +
                              "drive H not-sd\n" + "hub drive E status 0\n";
    ASSERT_NO_FATAL_FAILURE(Start(Scenario(lines)));
    EXPECT_EQ(ListItems(m_dialog, IDC_DRIVE), std::vector<std::wstring>{L"G:\\"});
    EXPECT_EQ(ControlText(m_dialog, IDC_CAPACITY), L"128.0MB");
    EXPECT_EQ(CloseAndWait(), 0u);
}

TEST_F(DialogTest, AQuickFormatEndsInFormatCompleteAndAReadableCard) {
    const char* out = std::getenv("CARDWELL_FORMAT_OUT");
    ASSERT_NE(out, nullptr) << "CARDWELL_FORMAT_OUT names the folder for the images";
    const CardImage card(Widen(out) + L"\\dialog-quick.img");
    ASSERT_TRUE(card.Create(kSmallCard));
    ASSERT_NO_FATAL_FAILURE(Start(Scenario(CardIn('E', 1, card))));

    StartAndConfirm();
    // The bar stands full while the completion message is shown.
    const ShownBox complete = WaitForMessageBox(m_program->ProcessId());
    ASSERT_NE(complete.window, nullptr);
    EXPECT_EQ(complete.text, m_strings.Get(IDS_FORMAT_COMPLETE));
    EXPECT_EQ(ProgressPosition(m_dialog, IDC_PROGRESS), ProgressUpper(m_dialog, IDC_PROGRESS));
    EXPECT_LT(ProgressUpper(m_dialog, IDC_PROGRESS), static_cast<int>(kSmallCard));
    Answer(complete, IDOK);
    ASSERT_TRUE(WaitUntilGone(complete.window));
    ExpectIdle();
    EXPECT_EQ(CloseAndWait(), 0u);

    // The shell was told, and the new volume read back, for the drive formatted.
    EXPECT_EQ(Calls("SHChangeNotify").size(), 2u);
    EXPECT_EQ(Calls("GetVolumeInformationW E:\\").size(), 1u);
    EXPECT_FALSE(Calls("WriteFile disk:1").empty());
}

TEST_F(DialogTest, AFullFormatFillsTheCardAndItsBarReachesTheEnd) {
    const CardImage card = Card(L"card.img");
    ASSERT_NO_FATAL_FAILURE(Start(Scenario(CardIn('E', 1, card))));
    ClickRadio(m_dialog, IDC_FULL);
    EXPECT_EQ(ButtonCheck(m_dialog, IDC_QUICK), BST_UNCHECKED);
    StartAndConfirm();
    const ShownBox complete = WaitForMessageBox(m_program->ProcessId());
    ASSERT_NE(complete.window, nullptr);
    EXPECT_EQ(complete.text, m_strings.Get(IDS_FORMAT_COMPLETE));
    EXPECT_EQ(ProgressUpper(m_dialog, IDC_PROGRESS), static_cast<int>(kSmallCard));
    EXPECT_EQ(ProgressPosition(m_dialog, IDC_PROGRESS), static_cast<int>(kSmallCard));
    Answer(complete, IDOK);
    ASSERT_TRUE(WaitUntilGone(complete.window));
    EXPECT_EQ(CloseAndWait(), 0u);
    // The last sector of the card was overwritten with 0xFF.
    const std::vector<std::uint8_t> last = card.Read(std::uint64_t(kSmallCard - 1) * kSectorBytes, kSectorBytes);
    EXPECT_EQ(last, std::vector<std::uint8_t>(kSectorBytes, 0xFF));
}

TEST_F(DialogTest, CancelInTheConfirmationLeavesTheCardUntouched) {
    const CardImage card = Card(L"card.img");
    const std::uint64_t before = card.Digest();
    ASSERT_NO_FATAL_FAILURE(Start(Scenario(CardIn('E', 1, card))));
    Click(m_dialog, IDOK);
    const ShownBox confirm = WaitForMessageBox(m_program->ProcessId());
    ASSERT_NE(confirm.window, nullptr);
    EXPECT_EQ(confirm.text, m_strings.Get(IDS_CONFIRM_FORMAT));
    // Cancel is the default button: Enter on the box does not format.
    const auto buttonStyle = [&](int id) { return ::GetWindowLongW(::GetDlgItem(confirm.window, id), GWL_STYLE) & 0xF; };
    EXPECT_EQ(buttonStyle(IDCANCEL), BS_DEFPUSHBUTTON);
    EXPECT_EQ(buttonStyle(IDOK), BS_PUSHBUTTON);
    Answer(confirm, IDCANCEL);
    ASSERT_TRUE(WaitUntilGone(confirm.window));
    ExpectIdle();
    EXPECT_EQ(CloseAndWait(), 0u);
    EXPECT_EQ(card.Digest(), before);
    EXPECT_TRUE(NothingWritten());
}

// Start refused after its checks: the message, an idle dialog, an untouched card.
struct RefusalCase {
    const char* name;
    const char* lines;
    bool confirmationFirst;
    UINT message;
};

const RefusalCase kRefusals[] = {
    {"WriteProtected", "disk 1 write-protected\n", true, IDS_ERR_WRITE_PROTECTED},
    {"HeldByAnotherProgram", "drive E held\n", true, IDS_ERR_IN_USE},
    // The list's check passes, Start's fails.
    {"CardCheckFailsAtStart", "hub DDChkSDCard results 0 0x1200\n", true, IDS_ERR_NOT_READY},
    {"LargerThanTheDialogTakes", "disk 1 reports 66945025\n", false, IDS_ERR_TOO_LARGE},
};

class DialogRefusalTest : public DialogTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DialogRefusalTest, StartIsRefusedWithItsMessage) {
    const RefusalCase& c = GetParam();
    const CardImage card = Card(L"card.img");
    const std::uint64_t before = card.Digest();
    ASSERT_NO_FATAL_FAILURE(Start(Scenario(CardIn('E', 1, card) + c.lines)));
    if (c.confirmationFirst)
        StartAndConfirm();
    else
        Click(m_dialog, IDOK);
    ExpectBox(c.message);
    ExpectIdle();
    EXPECT_EQ(ListItems(m_dialog, IDC_DRIVE), std::vector<std::wstring>{L"E:\\"});
    EXPECT_EQ(CloseAndWait(), 0u);
    EXPECT_EQ(card.Digest(), before);
    EXPECT_TRUE(NothingWritten());
}

INSTANTIATE_TEST_SUITE_P(Dialog, DialogRefusalTest, ::testing::ValuesIn(kRefusals), CaseName());

// A command that arrives while Start's own message box shows (a queued
// click, an automation tool's click on the button, which stays enabled) is
// ignored: the first Start goes on alone and the dialog stays up. Were a
// second Start to ask again, its confirmation is answered as the case says.
struct CommandUnderStartCase {
    const char* name;
    const char* lines;
    UINT shownBox;   // the box the command arrives under
    int command;     // IDOK Start, IDCANCEL Close
    int innerAnswer; // to a second confirmation
};

const CommandUnderStartCase kCommandsUnderStart[] = {
    {"StartUnderTheConfirmationBothAnsweredOk", "", IDS_CONFIRM_FORMAT, IDOK, IDOK},
    {"StartUnderTheConfirmationTheInnerCancelled", "", IDS_CONFIRM_FORMAT, IDOK, IDCANCEL},
    {"StartUnderTheWriteProtectedMessage", "disk 1 write-protected\n", IDS_ERR_WRITE_PROTECTED, IDOK, IDOK},
    {"CloseUnderTheConfirmation", "", IDS_CONFIRM_FORMAT, IDCANCEL, IDOK},
};

class DialogCommandUnderStartTest : public DialogTest, public ::testing::WithParamInterface<CommandUnderStartCase> {};

TEST_P(DialogCommandUnderStartTest, IsIgnored) {
    const CommandUnderStartCase& c = GetParam();
    const CardImage card = Card(L"card.img");
    ASSERT_NO_FATAL_FAILURE(Start(Scenario(CardIn('E', 1, card) + c.lines)));
    const bool formats = c.shownBox == IDS_CONFIRM_FORMAT;
    if (formats)
        Click(m_dialog, IDOK);
    else
        StartAndConfirm();
    const ShownBox shown = WaitForMessageBox(m_program->ProcessId());
    ASSERT_NE(shown.window, nullptr);
    ASSERT_EQ(shown.text, m_strings.Get(c.shownBox));
    Click(m_dialog, c.command);
    ASSERT_NO_FATAL_FAILURE(WaitUntilHandled());
    EXPECT_TRUE(::IsWindowVisible(m_dialog));

    const std::vector<ShownBox> boxes = MessageBoxes(m_program->ProcessId());
    EXPECT_EQ(boxes.size(), 1u) << "the command asked again";
    for (const ShownBox& box : boxes)
        Answer(box, box.window == shown.window ? IDOK : c.innerAnswer);
    ASSERT_TRUE(WaitUntilGone(shown.window));
    if (formats)
        ExpectBox(IDS_FORMAT_COMPLETE);
    ExpectIdle();
    EXPECT_EQ(CloseAndWait(), 0u);
    const std::size_t runs = formats ? 1 : 0;
    EXPECT_EQ(Calls("DeviceIoControl volume:E FSCTL_LOCK_VOLUME").size(), runs);
    EXPECT_EQ(Calls("CreateThread").size(), runs);
    EXPECT_TRUE(formats || NothingWritten());
}

INSTANTIATE_TEST_SUITE_P(Dialog, DialogCommandUnderStartTest, ::testing::ValuesIn(kCommandsUnderStart), CaseName());

// The list moves under the confirmation (the card's drive leaves it, another
// is selected): completion tells the shell about, and reads back, the drive
// formatted. The other drive's blank card would not read back.
TEST_F(DialogTest, ASelectionMovedUnderTheConfirmationLeavesCompletionOnTheDriveFormatted) {
    const CardImage e = Card(L"e.img"), f = Card(L"f.img");
    ASSERT_NO_FATAL_FAILURE(Start(Scenario(CardIn('E', 1, e) + CardIn('F', 2, f))));
    ASSERT_EQ(ListSelection(m_dialog, IDC_DRIVE), 0);
    Click(m_dialog, IDOK);
    const ShownBox confirm = WaitForMessageBox(m_program->ProcessId());
    ASSERT_NE(confirm.window, nullptr);
    const RunningMachine& machine = m_program->Machine();
    machine.Send("hub mask 0x40\n");
    machine.BroadcastRemoval("E");
    EXPECT_EQ(ListItems(m_dialog, IDC_DRIVE), std::vector<std::wstring>{L"F:\\"});
    EXPECT_EQ(ListSelection(m_dialog, IDC_DRIVE), 0);

    Answer(confirm, IDOK);
    ASSERT_TRUE(WaitUntilGone(confirm.window));
    ExpectBox(IDS_FORMAT_COMPLETE);
    ExpectIdle();
    EXPECT_EQ(CloseAndWait(), 0u);
    EXPECT_FALSE(Calls("WriteFile disk:1").empty());
    EXPECT_TRUE(Calls("WriteFile disk:2").empty());
    EXPECT_EQ(Calls("SHChangeNotify"), kShellToldAboutE);
    EXPECT_EQ(Calls("GetVolumeInformationW"), std::vector<std::string>{"GetVolumeInformationW E:\\"});
}

TEST_F(DialogTest, TheLargestCardTheDialogTakesIsConfirmed) {
    const CardImage card = Card(L"card.img");
    ASSERT_NO_FATAL_FAILURE(Start(Scenario(CardIn('E', 1, card) + "disk 1 reports 66945024\n")));
    EXPECT_EQ(ControlText(m_dialog, IDC_CAPACITY), L"32688.0MB");
    Click(m_dialog, IDOK);
    ExpectBox(IDS_CONFIRM_FORMAT, {IDOK, IDCANCEL}, IDCANCEL);
    EXPECT_EQ(CloseAndWait(), 0u);
}

// The capacity display reaches the card (twice as the dialog opens); Start
// does not: the command's error is shown and the dialog stays as it was.
TEST_F(DialogTest, AStartThatCannotReachTheCardIsReported) {
    const CardImage card = Card(L"card.img");
    ASSERT_NO_FATAL_FAILURE(Start(Scenario(CardIn('E', 1, card) + "hub DDInit results 0 0 0x1100\n")));
    Click(m_dialog, IDOK);
    ExpectError(L"0x00721100");
    ExpectIdle();
    EXPECT_EQ(ControlText(m_dialog, IDC_CAPACITY), L"32.0MB");
    EXPECT_EQ(CloseAndWait(), 0u);
    EXPECT_TRUE(NothingWritten());
}

TEST_F(DialogTest, AFailureDuringTheFormatEndsInTheErrorAndAnIdleDialog) {
    const CardImage card = Card(L"card.img");
    ASSERT_NO_FATAL_FAILURE(Start(Scenario(CardIn('E', 1, card) + "disk 1 pull-after-writes 1\n")));
    StartAndConfirm();
    ExpectError(L"0x0367FF00"); // the second write to the physical drive failed
    ExpectIdle();
    EXPECT_EQ(CloseAndWait(), 0u);
    EXPECT_EQ(Calls("WriteFile disk:1").size(), 2u);
}

TEST_F(DialogTest, ADriveNamedOnTheCommandLineIsListedAloneAndFixed) {
    const CardImage e = Card(L"e.img"), f = Card(L"f.img");
    ASSERT_NO_FATAL_FAILURE(Start(Scenario(CardIn('E', 1, e) + CardIn('F', 2, f)), L"f:"));
    EXPECT_EQ(ListItems(m_dialog, IDC_DRIVE), std::vector<std::wstring>{L"F:\\"});
    EXPECT_FALSE(IsControlEnabled(m_dialog, IDC_DRIVE));
    EXPECT_TRUE(IsControlEnabled(m_dialog, IDOK));
    EXPECT_EQ(CloseAndWait(), 0u);
    EXPECT_TRUE(Calls("DDEnumSDDrive").empty());
}

TEST_F(DialogTest, WithoutTheDeviceManagerTheListStaysEmptyAndStartOff) {
    ASSERT_NO_FATAL_FAILURE(Launch(Scenario("library missing\n")));
    ExpectError(L"0x0034FF02");
    // Only now, with the message gone, is the dialog shown.
    ASSERT_NO_FATAL_FAILURE(WaitForDialog());
    EXPECT_TRUE(ListItems(m_dialog, IDC_DRIVE).empty());
    EXPECT_EQ(ControlText(m_dialog, IDC_CAPACITY), L"");
    EXPECT_FALSE(IsControlEnabled(m_dialog, IDOK));
    EXPECT_TRUE(IsControlEnabled(m_dialog, IDCANCEL));
    EXPECT_TRUE(IsControlEnabled(m_dialog, IDHELP));
    EXPECT_EQ(CloseAndWait(), 0u);
}

// Enter reaches Start even while it is disabled; with a drive in the list but
// no device manager it does nothing. Sent, so that a message box or a
// crash would keep the answer from coming back.
TEST_F(DialogTest, StartWithoutTheDeviceManagerDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(Launch(Scenario("library missing\n"), L"e:"));
    ExpectError(L"0x0034FF02");
    ASSERT_NO_FATAL_FAILURE(WaitForDialog());
    EXPECT_EQ(ListItems(m_dialog, IDC_DRIVE), std::vector<std::wstring>{L"E:\\"});
    EXPECT_FALSE(IsControlEnabled(m_dialog, IDOK));
    const auto callsSoFar = [&] { return m_program->Machine().Log().size(); };
    const std::size_t before = callsSoFar();
    DWORD_PTR answer = 0;
    EXPECT_TRUE(::SendMessageTimeoutW(m_dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0, SMTO_NORMAL, 10000,
                                      &answer));
    // Not even a drive object was asked for (it would ask the system's version first).
    EXPECT_EQ(callsSoFar(), before);
    EXPECT_EQ(CloseAndWait(), 0u);
}

TEST_F(DialogTest, TheAboutBoxComesFromTheSystemMenuAndIgnoresF1) {
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("")));
    ::PostMessageW(m_dialog, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    const HWND about = ::WaitForDialog(m_program->ProcessId(), L"About ZEVORAN SD Memory Card Format");
    ASSERT_NE(about, nullptr);
    // Modal to the main dialog: owned by it, which takes no clicks meanwhile.
    EXPECT_EQ(::GetWindow(about, GW_OWNER), m_dialog);
    EXPECT_FALSE(::IsWindowEnabled(m_dialog));
    HELPINFO help = {};
    help.cbSize = sizeof help;
    EXPECT_EQ(::SendMessageW(about, WM_HELP, 0, reinterpret_cast<LPARAM>(&help)), TRUE);
    Click(about, IDOK);
    EXPECT_TRUE(WaitUntilGone(about));
    EXPECT_TRUE(::IsWindowEnabled(m_dialog));
    EXPECT_EQ(CloseAndWait(), 0u);
    EXPECT_TRUE(Calls("CreateProcessW").empty());
}

// The administrator check, on the NT platform: a token without the
// Administrators group ends the program before its dialog is seen.
TEST_F(DialogTest, AUserWhoIsNoAdministratorIsToldAndTheProgramEnds) {
    ASSERT_NO_FATAL_FAILURE(Launch(Scenario("user standard\n")));
    ExpectBox(IDS_ERR_ADMIN);
    EXPECT_EQ(WaitForExit(), 1u);
    EXPECT_TRUE(Calls("LoadLibraryExW").empty()) << "the device manager was made";
    EXPECT_FALSE(Calls("EqualSid").empty());
}

TEST_F(DialogTest, OnWindows9xNoAdministratorIsAskedFor) {
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("user standard\n", "9x 4 10 2222")));
    EXPECT_EQ(CloseAndWait(), 0u);
    EXPECT_TRUE(Calls("OpenProcessToken").empty());
}

// A token call that fails is reported; the dialog still opens, without its
// published window and without the device manager.
struct TokenFailureCase {
    const char* name;
    const char* lines;
    const wchar_t* code;
};

const TokenFailureCase kTokenFailures[] = {
    {"OpenProcessToken", "fail OpenProcessToken\n", L"0x20D0FF00"},
    {"LengthQuerySucceeds", "token length-query-succeeds\n", L"0x20D4FF00"},
    {"GetTokenInformation", "fail GetTokenInformation\n", L"0x20DAFF00"},
    {"AllocateAndInitializeSid", "fail AllocateAndInitializeSid\n", L"0x20E0FF00"},
};

class DialogTokenFailureTest : public DialogTest, public ::testing::WithParamInterface<TokenFailureCase> {};

TEST_P(DialogTokenFailureTest, IsReportedAndTheDialogOpensWithoutACard) {
    const CardImage card = Card(L"card.img");
    ASSERT_NO_FATAL_FAILURE(Launch(Scenario(CardIn('E', 1, card) + GetParam().lines)));
    ExpectError(GetParam().code);
    ASSERT_NO_FATAL_FAILURE(WaitForDialog());
    EXPECT_TRUE(ListItems(m_dialog, IDC_DRIVE).empty());
    EXPECT_FALSE(IsControlEnabled(m_dialog, IDOK));
    EXPECT_EQ(CloseAndWait(), 0u);
    EXPECT_TRUE(Calls("LoadLibraryExW").empty());
}

INSTANTIATE_TEST_SUITE_P(Dialog, DialogTokenFailureTest, ::testing::ValuesIn(kTokenFailures), CaseName());

// While a format runs (its second write held): every control off, Close,
// stand-by and the end of the session refused; after it, all allowed again.
TEST_F(DialogTest, WhileAFormatRunsTheDialogRefusesToCloseAndTheSystemToSleepOrEnd) {
    const CardImage card = Card(L"card.img");
    ASSERT_NO_FATAL_FAILURE(StartHeldFormat(card));

    for (int id : {IDC_DRIVE, IDC_QUICK, IDC_FULL, IDOK, IDCANCEL, IDHELP})
        EXPECT_FALSE(IsControlEnabled(m_dialog, id)) << id;
    // Close, Esc and the close box all come as IDCANCEL.
    ::SendMessageW(m_dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ::SendMessageW(m_dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(::IsWindowVisible(m_dialog));
    EXPECT_EQ(SendAnswering(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, IDS_ERR_STANDBY), BROADCAST_QUERY_DENY);
    EXPECT_EQ(SendAnswering(WM_QUERYENDSESSION, 0, IDS_ERR_QUIT), FALSE);
    // Other power events pass.
    EXPECT_EQ(SendAnswering(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0), TRUE);

    m_program->Machine().Release(1);
    const ShownBox complete = WaitForMessageBox(m_program->ProcessId());
    ASSERT_NE(complete.window, nullptr);
    EXPECT_EQ(complete.text, m_strings.Get(IDS_FORMAT_COMPLETE));
    // The worker has said it is ending before completion began: stand-by is
    // allowed, and so is the end of the session, while the message shows.
    EXPECT_EQ(SendAnswering(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), TRUE);
    EXPECT_EQ(SendAnswering(WM_QUERYENDSESSION, 0, 0), TRUE);
    Answer(complete, IDOK);
    ASSERT_TRUE(WaitUntilGone(complete.window));
    ExpectIdle();
    EXPECT_EQ(CloseAndWait(), 0u);

    // The worker kept the system awake while it ran, and let it go at its end.
    const std::vector<std::string> worker = Calls("SetThreadExecutionState");
    ASSERT_EQ(worker.size(), 2u);
    EXPECT_EQ(worker[0], "SetThreadExecutionState 0x80000001 thread=1");
    EXPECT_EQ(worker[1], "SetThreadExecutionState 0x80000000 thread=1");
}

TEST_F(DialogTest, OnWindows9xStandByIsRefusedWithoutAMessage) {
    const CardImage card = Card(L"card.img");
    const std::string lines = CardIn('E', 1, card) + "disk 1 hold-after-writes 1\n";
    ASSERT_NO_FATAL_FAILURE(Start(Scenario(lines, "9x 4 10 2222")));
    StartAndConfirm();
    ASSERT_TRUE(m_program->Machine().WaitUntilHeld(1, 30000));
    EXPECT_EQ(SendAnswering(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), BROADCAST_QUERY_DENY);
    m_program->Machine().Release(1);
    ExpectBox(IDS_FORMAT_COMPLETE);
    EXPECT_EQ(CloseAndWait(), 0u);
}

// A card leaves and another arrives while a format runs: the list follows,
// Start stays off, and completion tells the shell about, and reads back, the
// drive that was formatted, not the one the list shows by then. When the
// other card has left too, the dialog comes to rest with Start off.
TEST_F(DialogTest, CardsComingAndGoingDuringAFormatLeaveItsCompletionOnItsDrive) {
    const CardImage card = Card(L"card.img");
    ASSERT_NO_FATAL_FAILURE(StartHeldFormat(card));
    const RunningMachine& machine = m_program->Machine();

    machine.Send("disk 2 sectors 65536\ndrive F disk 2\nhub mask 0x40\n");
    machine.BroadcastRemoval("E");
    machine.BroadcastArrival("F");
    EXPECT_EQ(ListItems(m_dialog, IDC_DRIVE), std::vector<std::wstring>{L"F:\\"});
    EXPECT_EQ(ListSelection(m_dialog, IDC_DRIVE), 0);
    EXPECT_FALSE(IsControlEnabled(m_dialog, IDOK));
    machine.Send("hub mask 0\n");
    machine.BroadcastRemoval("F");
    EXPECT_TRUE(ListItems(m_dialog, IDC_DRIVE).empty());

    machine.Release(1);
    ExpectBox(IDS_FORMAT_COMPLETE);
    ExpectIdle(false);
    ExpectNoCardShown();
    EXPECT_EQ(CloseAndWait(), 0u);
    EXPECT_EQ(Calls("SHChangeNotify"), kShellToldAboutE);
    EXPECT_EQ(Calls("GetVolumeInformationW").size(), 1u);
    EXPECT_EQ(Calls("GetVolumeInformationW E:\\").size(), 1u);
}

// A refresh of the list that fails, as the dialog opens or on a device
// change: the error is shown, and no capacity and no Start are left over
// from before it.
struct RefreshFailureCase {
    const char* name;
    const char* lines;
    bool onDeviceChange;
    const wchar_t* code;
};

const RefreshFailureCase kRefreshFailures[] = {
    {"DriveMaskAtStart", "hub DDEnumSDDrive results 0x1500\n", false, L"0x00A51500"},
    {"CardCheckAtStart", "hub DDChkSDCard results 0x1200\n", false, L"0x00AE1200"},
    {"DriveMaskOnADeviceChange", "hub DDEnumSDDrive results 0 0x1500\n", true, L"0x00A51500"},
    {"CardCheckOnADeviceChange", "hub DDChkSDCard results 0 0x1200\n", true, L"0x00AE1200"},
};

class DialogRefreshFailureTest : public DialogTest, public ::testing::WithParamInterface<RefreshFailureCase> {};

TEST_P(DialogRefreshFailureTest, LeavesNoCardShown) {
    const RefreshFailureCase& c = GetParam();
    const CardImage card = Card(L"card.img");
    const std::wstring scenario = Scenario(CardIn('E', 1, card) + c.lines);
    if (c.onDeviceChange) {
        ASSERT_NO_FATAL_FAILURE(Start(scenario));
        EXPECT_EQ(ControlText(m_dialog, IDC_CAPACITY), L"32.0MB");
        EXPECT_TRUE(IsControlEnabled(m_dialog, IDOK));
        // Another drive: the mask changes, so the list is rebuilt.
        m_program->Machine().Send("disk 2 sectors 65536\ndrive F disk 2\n");
        auto broadcast = std::async(std::launch::async, [&] { return m_program->Machine().BroadcastArrival("F"); });
        ExpectError(c.code);
        broadcast.get();
    } else {
        ASSERT_NO_FATAL_FAILURE(Launch(scenario));
        ExpectError(c.code);
        ASSERT_NO_FATAL_FAILURE(WaitForDialog());
    }
    ExpectNoCardShown();
    EXPECT_EQ(CloseAndWait(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Dialog, DialogRefreshFailureTest, ::testing::ValuesIn(kRefreshFailures), CaseName());

TEST_F(DialogTest, OnlyVolumeChangesRefreshTheList) {
    const CardImage card = Card(L"card.img");
    ASSERT_NO_FATAL_FAILURE(Start(Scenario(CardIn('E', 1, card))));
    const RunningMachine& machine = m_program->Machine();
    const std::size_t before = machine.Log().size();
    machine.BroadcastPortArrival("COM3");
    std::vector<std::string> log = machine.Log();
    for (std::size_t i = before; i < log.size(); ++i)
        EXPECT_EQ(log[i].find("DDEnumSDDrive"), std::string::npos) << log[i];
    // A volume change with the same drives leaves the list as it was.
    machine.BroadcastArrival("E");
    EXPECT_EQ(ListItems(m_dialog, IDC_DRIVE), std::vector<std::wstring>{L"E:\\"});
    log = machine.Log();
    EXPECT_EQ(std::count(log.begin() + before, log.end(), "DDEnumSDDrive"), 1);
    EXPECT_EQ(std::count_if(log.begin() + before, log.end(),
                            [](const std::string& line) { return line.rfind("DDChkSDCard", 0) == 0; }),
              0);
    EXPECT_EQ(CloseAndWait(), 0u);
}

// An error while a format runs (the list's refresh fails) is shown, but the
// dialog stays busy until the format ends; the failed refresh leaves no
// capacity and no Start behind.
TEST_F(DialogTest, AnErrorDuringAFormatLeavesTheDialogBusy) {
    const CardImage card = Card(L"card.img");
    ASSERT_NO_FATAL_FAILURE(StartHeldFormat(card, "hub DDEnumSDDrive results 0 0x1500\n"));
    auto broadcast = std::async(std::launch::async, [&] { return m_program->Machine().BroadcastArrival("F"); });
    ExpectError(L"0x00A51500");
    broadcast.get();
    EXPECT_FALSE(IsControlEnabled(m_dialog, IDOK));
    EXPECT_FALSE(IsControlEnabled(m_dialog, IDCANCEL));
    m_program->Machine().Release(1);
    ExpectBox(IDS_FORMAT_COMPLETE);
    ExpectIdle(false);
    ExpectNoCardShown();
    EXPECT_EQ(CloseAndWait(), 0u);
}

// The worker cannot be made: the error is shown, the card is given back (on
// Windows 9x the device manager may refuse it, which is shown too) and left
// untouched, and the dialog returns to rest all the same.
struct WorkerFailureCase {
    const char* name;
    const char* system;
    const char* lines;
    std::vector<const wchar_t*> errors;
    const char* lock;   // the call that locked the card
    const char* unlock; // the call that gave it back
};

const WorkerFailureCase kWorkerFailures[] = {
    {"OnWindowsNt", "nt 10 0 19045", "", {L"0x2306FF00"}, "DeviceIoControl volume:E FSCTL_LOCK_VOLUME",
     "DeviceIoControl volume:E FSCTL_UNLOCK_VOLUME"},
    {"OnWindows9xWhoseUnlockFails", "9x 4 10 2222", "hub DDUnlockDrive results 0x1300\n",
     {L"0x2306FF00", L"0x00C21300"}, "DDLockDrive", "DDUnlockDrive"},
};

class DialogWorkerFailureTest : public DialogTest, public ::testing::WithParamInterface<WorkerFailureCase> {};

TEST_P(DialogWorkerFailureTest, LeavesTheCardFreeAndTheDialogIdle) {
    const WorkerFailureCase& c = GetParam();
    const CardImage card = Card(L"card.img");
    const std::uint64_t before = card.Digest();
    ASSERT_NO_FATAL_FAILURE(Start(Scenario(CardIn('E', 1, card) + "fail CreateThread\n" + c.lines, c.system)));
    StartAndConfirm();
    for (const wchar_t* code : c.errors)
        ExpectError(code);
    ExpectIdle();
    EXPECT_EQ(CloseAndWait(), 0u);
    EXPECT_EQ(card.Digest(), before);
    EXPECT_EQ(Calls(c.lock).size(), 1u);
    EXPECT_EQ(Calls(c.unlock).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Dialog, DialogWorkerFailureTest, ::testing::ValuesIn(kWorkerFailures), CaseName());

// Help starts the viewer of the system's Windows folder by its full path,
// with the help file beside the program quoted. On a terminal server the
// Windows folder of a program not marked as aware of it is the user's own,
// which holds no viewer.
TEST_F(DialogTest, HelpAndF1StartTheViewerOnTheHelpFile) {
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("user windows-folder C:\\users\\card\\WINDOWS\n")));
    Click(m_dialog, IDHELP);
    HELPINFO help = {};
    help.cbSize = sizeof help;
    ::SendMessageW(m_dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    EXPECT_EQ(CloseAndWait(), 0u);
    const std::string expected = "CreateProcessW app=C:\\windows\\hh.exe inherit=0 flags=0x30 startup=0x1 show=5 "
                                 "command=\"C:\\windows\\hh.exe\" \"" +
                                 Narrow((OwnFolder() + L"Cardwell.chm").c_str()) + "\"";
    EXPECT_EQ(Calls("CreateProcessW"), (std::vector<std::string>{expected, expected}));
}

// A program folder with a blank in its name, as under "Program Files": the
// quotes keep the help file's path whole.
TEST_F(DialogTest, HelpFromAFolderWithABlankNamesTheWholePath) {
    const std::wstring folder = m_folder.File(L"Card Tools");
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    for (const wchar_t* file : {L"Cardwell.exe", kHubLibraryName})
        ASSERT_TRUE(::CopyFileW((OwnFolder() + file).c_str(), (folder + L"\\" + file).c_str(), TRUE));
    m_program = std::make_unique<MachineProgram>(folder + L"\\Cardwell.exe", L"", Scenario(""));
    ASSERT_NO_FATAL_FAILURE(WaitForDialog());
    Click(m_dialog, IDHELP);
    EXPECT_EQ(CloseAndWait(), 0u);
    const std::vector<std::string> started = Calls("CreateProcessW");
    ASSERT_EQ(started.size(), 1u);
    const std::string tail = "\"" + Narrow((folder + L"\\Cardwell.chm").c_str()) + "\"";
    EXPECT_EQ(started[0].substr(started[0].size() - tail.size()), tail);
}

} // namespace
