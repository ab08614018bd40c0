#pragma once

#include "wnd.h"

class CDataExchange;

// A modal dialog from a template of the program's resources. Its messages
// run through its message table from WM_INITDIALOG on; IDOK and IDCANCEL
// reach OnOK and OnCancel. It is owned by its parent, or without one by the
// application's main window, which it keeps disabled while it runs.
class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

    // Runs the dialog until it ends; its end code, or -1 when it could not be made.
    virtual INT_PTR DoModal();
    void EndDialog(INT_PTR result) const { ::EndDialog(m_hWnd, result); }

protected:
    // After the controls exist: binds them (DoDataExchange). TRUE puts the
    // focus on the first control.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Binds the control objects to the dialog's controls.
    virtual void DoDataExchange(CDataExchange* dx);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCmdMsg(UINT id, int code) override;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    // The window that owns the dialog while it runs, or null.
    HWND Owner() const;
    static INT_PTR CALLBACK StartProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// What DoDataExchange is given: the dialog whose controls are bound.
class CDataExchange {
public:
    explicit CDataExchange(CWnd* dialog) : m_pDlgWnd(dialog) {}

    CWnd* m_pDlgWnd;
};

// Binds a control object to the dialog's control with the id.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
