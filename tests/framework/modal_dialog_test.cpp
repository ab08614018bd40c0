// A modal dialog of the framework: its end by OK and Cancel, and the window
// that owns it while it runs.
#include <windows.h>

#include <functional>

#include "dialog.h"
#include "framework_test_ids.h"
#include "test_app.h"

namespace {

constexpr UINT kShown = WM_APP + 1;

// The test program's dialog; once its own message loop runs, it hands
// itself to the test's step, which ends it.
class ProbeDialog : public CDialog {
public:
    explicit ProbeDialog(CWnd* parent = nullptr) : CDialog(IDD_PROBE, parent) {}

    std::function<void(ProbeDialog&)> m_whenShown;
    int m_oks = 0;
    int m_cancels = 0;

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        PostMessage(kShown);
        return TRUE;
    }
    void OnOK() override {
        ++m_oks;
        CDialog::OnOK();
    }
    void OnCancel() override {
        ++m_cancels;
        CDialog::OnCancel();
    }
    void OnShown() {
        if (m_whenShown)
            m_whenShown(*this);
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbeDialog, CDialog)
    ON_MESSAGE_VOID(kShown, OnShown)
END_MESSAGE_MAP()

void Post(const CWnd& dialog, int id, UINT code) {
    dialog.PostMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)));
}

class ModalDialogTest : public FrameworkTest {};

// OK and Cancel end the dialog only as clicks of those buttons; its end code says which.
TEST_F(ModalDialogTest, OkAndCancelClickedEndTheDialogWithTheirCode) {
    for (const int button : {IDOK, IDCANCEL}) {
        ProbeDialog dialog;
        dialog.m_whenShown = [button](ProbeDialog& shown) {
            Post(shown, IDOK, BN_DOUBLECLICKED);
            Post(shown, IDCANCEL, BN_DOUBLECLICKED);
            Post(shown, button, BN_CLICKED);
        };
        EXPECT_EQ(dialog.DoModal(), button);
        EXPECT_EQ(dialog.m_oks, button == IDOK ? 1 : 0);
        EXPECT_EQ(dialog.m_cancels, button == IDCANCEL ? 1 : 0);
        EXPECT_EQ(dialog.m_hWnd, nullptr);
    }
}

// Who owns a dialog while it runs: its parent, else the application's main
// window, else nobody. The owner takes no input meanwhile.
TEST_F(ModalDialogTest, TheParentOrElseTheMainWindowOwnsTheDialog) {
    const struct {
        const char* name;
        bool outerIsMainWindow;
        bool outerIsParent;
        bool ownedByOuter;
    } cases[] = {
        {"main window", true, false, true},
        {"parent", false, true, true},
        {"neither", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeDialog outer;
        ProbeDialog inner(c.outerIsParent ? &outer : nullptr);
        m_app.m_pMainWnd = c.outerIsMainWindow ? &outer : nullptr;
        HWND outerWindow = nullptr, outerOwner = nullptr, innerOwner = nullptr;
        BOOL outerEnabledUnder = TRUE, outerEnabledAfter = FALSE;
        inner.m_whenShown = [&](ProbeDialog& shown) {
            innerOwner = ::GetWindow(shown.m_hWnd, GW_OWNER);
            outerEnabledUnder = ::IsWindowEnabled(outerWindow);
            shown.EndDialog(IDOK);
        };
        outer.m_whenShown = [&](ProbeDialog& shown) {
            outerWindow = shown.m_hWnd;
            outerOwner = ::GetWindow(shown.m_hWnd, GW_OWNER);
            EXPECT_EQ(inner.DoModal(), IDOK);
            outerEnabledAfter = ::IsWindowEnabled(shown.m_hWnd);
            shown.EndDialog(IDOK);
        };
        EXPECT_EQ(outer.DoModal(), IDOK);
        m_app.m_pMainWnd = nullptr;

        // The main window, while it is made, has no owner of its own.
        EXPECT_EQ(outerOwner, nullptr);
        EXPECT_EQ(innerOwner, c.ownedByOuter ? outerWindow : nullptr);
        EXPECT_EQ(outerEnabledUnder, c.ownedByOuter ? FALSE : TRUE);
        EXPECT_TRUE(outerEnabledAfter);
    }
}

} // namespace
