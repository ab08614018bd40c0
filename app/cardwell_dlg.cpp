#include "cardwell_dlg.h"

#include "about_dlg.h"
#include "administrator_check.h"
#include "cardwell_app.h"
#include "help_launcher.h"
#include "instance_window.h"
#include "messages.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CCardwellDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_MESSAGE_VOID(WM_TIMER, RefreshDriveList)
    ON_BN_CLICKED(IDHELP, OnBnClickedHelp)
    ON_CBN_SELCHANGE(IDC_DRIVE, UpdateCapacity)
    ON_MESSAGE(WM_FORMAT_NOTIFY, OnFormatNotify)
    ON_MESSAGE(WM_POWERBROADCAST, OnPowerBroadcast)
    ON_WM_DEVICECHANGE()
    ON_WM_QUERYENDSESSION()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

namespace {

CCardwellApp& App() {
    return *static_cast<CCardwellApp*>(AfxGetApp());
}

HICON LoadProgramIcon(int size) {
    return static_cast<HICON>(
        ::LoadImageW(App().m_hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, size, size, 0));
}

} // namespace

CCardwellDlg::CCardwellDlg() : CDialog(IDD_CARDWELL_DIALOG) {
    m_hIcon = ::LoadIconW(App().m_hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME));
    App().SetHelpType(afxHTMLHelp);
}

CCardwellDlg::~CCardwellDlg() {
    if (m_hIconSmall)
        ::DestroyIcon(m_hIconSmall);
    if (m_hIconBig)
        ::DestroyIcon(m_hIconBig);
}

void CCardwellDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_btnStart);
    DDX_Control(dx, IDHELP, m_btnHelp);
    DDX_Control(dx, IDCANCEL, m_btnClose);
    DDX_Control(dx, IDC_PROGRESS, m_progress);
    DDX_Control(dx, IDC_CAPACITY, m_stcCapacity);
    DDX_Control(dx, IDC_DRIVE, m_cmbDrive);
    DDX_Control(dx, IDC_QUICK, m_rdoQuick);
    DDX_Control(dx, IDC_FULL, m_rdoFull);
    DDX_Control(dx, IDC_BANNER, m_stcBanner);
}

BOOL CCardwellDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (const HMENU menu = GetSystemMenu(FALSE)) {
        const std::wstring about = LoadResourceString(IDS_ABOUTBOX);
        if (!about.empty()) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about.c_str());
        }
    }

    // An error here is shown and skips the rest of this block only.
    try {
        m_hIconSmall = LoadProgramIcon(16);
        m_hIconBig = LoadProgramIcon(32);
        SetIcon(m_hIconBig, TRUE);
        SetIcon(m_hIconSmall, FALSE);

        OSVERSIONINFOW version = {};
        version.dwOSVersionInfoSize = sizeof version;
        if (::GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && !IsUserAdministrator()) {
            ShowMessage(IDS_ERR_ADMIN, MB_OK);
            ::ExitProcess(1);
        }

        PublishInstanceWindow(m_hWnd);

        // Left null when the library is missing or will not start.
        m_pManager = std::make_unique<SDDeviceManager>();
    } catch (const ErrorObject& error) {
        ReportError(error);
    }

    m_dwDriveMask = 0;
    m_strCapacityFormat = m_stcCapacity.GetWindowText();
    m_bFixedDrive = false;

    const std::wstring& drive = App().m_strDrive;
    if (!drive.empty()) {
        m_cmbDrive.AddString(drive + L"\\");
        m_cmbDrive.SetCurSel(0);
        m_cmbDrive.EnableWindow(FALSE);
        m_bFixedDrive = true;
    }

    // Set before the refresh, which may fail and end initialisation early.
    m_rdoQuick.SetCheck(BST_CHECKED);
    m_hThread.Reset();
    SetFormatState(FS_IDLE);
    RefreshDriveList();
    UpdateCapacity();
    return TRUE;
}

void CCardwellDlg::SetFormatState(int state) {
    m_nFormatState = state;
    switch (state) {
    case FS_FORMATTING:
        m_cmbDrive.EnableWindow(FALSE);
        m_rdoQuick.EnableWindow(FALSE);
        m_rdoFull.EnableWindow(FALSE);
        m_btnStart.EnableWindow(FALSE);
        m_btnClose.EnableWindow(FALSE);
        m_btnHelp.EnableWindow(FALSE);
        m_bBusy = TRUE;
        break;
    case FS_IDLE:
        if (!m_bFixedDrive)
            m_cmbDrive.EnableWindow(TRUE);
        m_rdoQuick.EnableWindow(TRUE);
        m_rdoFull.EnableWindow(TRUE);
        m_btnStart.EnableWindow(m_bDriveSelected);
        m_btnClose.EnableWindow(TRUE);
        m_btnHelp.EnableWindow(TRUE);
        m_progress.SetPos(0);
        m_bBusy = FALSE;
        break;
    default:
        break;
    }
}

// Close, Esc and the close box end the dialog only while no format runs or starts.
void CCardwellDlg::OnCancel() {
    if (IsIdle())
        CDialog::OnCancel();
}

BOOL CCardwellDlg::OnCmdMsg(UINT id, int code) {
    try {
        return CDialog::OnCmdMsg(id, code);
    } catch (const ErrorObject& error) {
        ReportError(error);
        return TRUE;
    }
}

BOOL CCardwellDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    try {
        return CDialog::OnWndMsg(message, wParam, lParam, result);
    } catch (const ErrorObject& error) {
        ReportError(error);
        // Only the completion step ends a running format: a second one must
        // not start beside it.
        if (m_nFormatState == FS_IDLE)
            SetFormatState(FS_IDLE);
        *result = 0;
        return TRUE;
    }
}

void CCardwellDlg::OnSysCommand(UINT id, LPARAM) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    Default();
}

HCURSOR CCardwellDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

void CCardwellDlg::OnBnClickedHelp() {
    LaunchHelp(App().m_strHelpFilePath);
}

BOOL CCardwellDlg::OnHelpInfo(HELPINFO*) {
    LaunchHelp(App().m_strHelpFilePath);
    return TRUE;
}

int CCardwellDlg::ShowMessage(UINT id, UINT style) {
    return ::ShowMessage(m_hWnd, id, style);
}
