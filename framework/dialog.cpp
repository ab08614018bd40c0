#include "dialog.h"

#include <commctrl.h>

#include "win_app.h"

namespace {

// Templates may hold common controls, such as progress bars.
void RegisterCommonControls() {
    static const bool registered = [] {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
        return ::InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)registered;
}

} // namespace

INT_PTR CDialog::DoModal() {
    RegisterCommonControls();
    const CWinApp* app = AfxGetApp();
    const HINSTANCE instance = app ? app->m_hInstance : ::GetModuleHandleW(nullptr);
    return ::DialogBoxParamW(instance, MAKEINTRESOURCEW(m_nIDTemplate), Owner(), &CDialog::StartProc,
                             reinterpret_cast<LPARAM>(this));
}

// Without a parent the application's main window owns the dialog, so that it
// is modal to that window too; the main dialog itself, not yet made, has none.
HWND CDialog::Owner() const {
    if (m_pParentWnd)
        return m_pParentWnd->m_hWnd;
    const CWinApp* app = AfxGetApp();
    return app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
}

// The dialog procedure only hands the new window to its object, which then
// takes its messages; everything else is left to the dialog manager.
INT_PTR CALLBACK CDialog::StartProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG)
        return FALSE;
    CDialog* self = reinterpret_cast<CDialog*>(lParam);
    self->SubclassWindow(window);
    // Through the window procedure, so that its barrier stands around OnInitDialog.
    return ::SendMessageW(window, WM_INITDIALOG, wParam, lParam);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_INITDIALOG) {
        *result = OnInitDialog();
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CDialog::OnCmdMsg(UINT id, int code) {
    if (CWnd::OnCmdMsg(id, code))
        return TRUE;
    if (code != BN_CLICKED)
        return FALSE;
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

BOOL CDialog::OnInitDialog() {
    CDataExchange dx(this);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (!control.m_hWnd)
        control.m_hWnd = dx->m_pDlgWnd->GetDlgItem(id);
}
