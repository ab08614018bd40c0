#pragma once

#include "dialog.h"

// The About box: the product, its version and the rights notice.
class CAboutDlg : public CDialog {
public:
    CAboutDlg();

protected:
    // F1 does nothing here.
    BOOL OnHelpInfo(HELPINFO* info);

    DECLARE_MESSAGE_MAP()
};
