// The formatter's main dialog as a user meets it: Cardwell.exe started with
// the simulated machine, its windows read and pressed from this process.
#include "cardwell_fixture.h"
#include "dialog_driver.h"
#include "program_run.h"
#include "resource.h"

namespace {

class DialogTest : public CardwellTest {
protected:
    // Cardwell.exe with the machine from its start, and its main dialog.
    void Start(const std::wstring& arguments, const std::wstring& scenario) {
        m_program = std::make_unique<RunningProgram>(OwnFolder() + L"Cardwell.exe", arguments, scenario, true);
        ASSERT_TRUE(m_program->IsStarted());
        m_dialog = WaitForMainDialog(m_program->ProcessId());
        ASSERT_NE(m_dialog, nullptr) << "no dialog";
    }
    DWORD CloseAndWait() {
        Click(m_dialog, IDCANCEL);
        return m_program->Wait();
    }

    std::unique_ptr<RunningProgram> m_program;
    HWND m_dialog = nullptr;
};

TEST_F(DialogTest, ListsTheCardWithItsCapacity) {
    const CardImage card = Card(L"card.img");
    Start(L"", Scenario(CardIn('E', 1, card)));
    EXPECT_EQ(ListItems(m_dialog, IDC_DRIVE), std::vector<std::wstring>{L"E:\\"});
    EXPECT_EQ(ControlText(m_dialog, IDC_CAPACITY), L"32.0MB");
    EXPECT_TRUE(IsControlEnabled(m_dialog, IDOK));
    EXPECT_EQ(ButtonCheck(m_dialog, IDC_QUICK), BST_CHECKED);
    EXPECT_EQ(CloseAndWait(), 0u);
}

} // namespace
