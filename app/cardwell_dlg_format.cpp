// Start, the format worker, completion, and the refusals while a format runs.
#include "card_limits.h"
#include "cardwell_dlg.h"
#include "create_drive.h"
#include "dd_functions.h"
#include "drive_names.h"
#include "format_drive.h"
#include "messages.h"
#include "mounted_volume.h"
#include "progress_bar_sink.h"
#include "resource.h"
#include "shell_notify.h"

namespace {

enum : std::int32_t {
    kLocStartDrive = 726,
    kLocCreateThread = 774,
};

} // namespace

void CCardwellDlg::OnOK() {
    if (!IsIdle())
        return;
    // The default button may deliver Start while it is disabled.
    if (!m_pManager)
        return;
    const int drive = SelectedDrive();
    if (drive == 0) {
        ShowNoCard();
        return;
    }
    StartFormat(drive);
}

void CCardwellDlg::StartFormat(int drive) {
    struct Starting {
        bool& flag;
        explicit Starting(bool& starting) : flag(starting) { flag = true; }
        ~Starting() { flag = false; }
    } starting(m_bStarting);

    m_pDrive = CreateDrive(*m_pManager, drive);
    if (!m_pDrive)
        throw ErrorObject(kOriginDialog, kLocStartDrive, kErrNoDrive);

    if (m_pDrive->CardInfo()->totalSectors > kMaxDialogCardSectors) {
        ReleaseDrive();
        ShowMessage(IDS_ERR_TOO_LARGE, MB_ICONEXCLAMATION);
        return;
    }
    if (ShowMessage(IDS_CONFIRM_FORMAT, MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDOK) {
        ReleaseDrive();
        return;
    }
    std::uint16_t status = 0;
    try {
        m_pManager->ChkSDCard(drive, &status);
    } catch (const ErrorObject&) {
        ShowMessage(IDS_ERR_NOT_READY, MB_ICONEXCLAMATION);
        ReleaseDrive();
        return;
    }
    if (status & kCardWriteProtected) {
        ShowMessage(IDS_ERR_WRITE_PROTECTED, MB_ICONEXCLAMATION);
        ReleaseDrive();
        return;
    }
    if (m_pDrive->Lock() != 0) {
        ReleaseDrive();
        ShowMessage(IDS_ERR_IN_USE, MB_ICONEXCLAMATION);
        return;
    }

    // The list may have moved under the message boxes: the root is the drive's own.
    m_strFormatRoot = DriveRoot(drive);
    SetFormatState(FS_FORMATTING);
    DWORD threadId = 0;
    m_hThread.Reset(::CreateThread(nullptr, 0, &CCardwellDlg::FormatThreadProc, this, 0, &threadId));
    if (!m_hThread.IsValid()) {
        ReportError(ErrorObject(kOriginDialog, kLocCreateThread, kErrGeneral));
        AbandonFormat();
        return;
    }
    m_dwThreadId = threadId;
}

void CCardwellDlg::ReleaseDrive() {
    m_pDrive.reset();
}

void CCardwellDlg::AbandonFormat() {
    // At rest first: the unlock may fail (on Windows 9x it throws), and the
    // dialog must stay usable all the same; the command's wrapper reports it.
    const std::unique_ptr<SDDrive> drive = std::move(m_pDrive);
    SetFormatState(FS_IDLE);
    drive->Unlock();
}

// The worker: nothing it runs may end the thread early, for the dialog
// returns to rest only on its notifications.
DWORD WINAPI CCardwellDlg::FormatThreadProc(LPVOID parameter) {
    CCardwellDlg& self = *static_cast<CCardwellDlg*>(parameter);
    ::SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    try {
        self.RunFormat();
    } catch (...) {
        self.m_errLast = ErrorObject(kOriginDialog, kLocUnexpectedFailure, kErrGeneral);
        self.m_nFormatState = FS_FAILED;
        self.m_pDrive.reset();
    }
    self.PostMessage(WM_FORMAT_NOTIFY, kNotifyEnding);
    self.PostMessage(WM_FORMAT_NOTIFY, kNotifyFinished);
    ::SetThreadExecutionState(ES_CONTINUOUS);
    return 0;
}

void CCardwellDlg::RunFormat() {
    try {
        const bool full = m_rdoFull.GetCheck() != 0;
        ProgressBarSink progress(m_progress.m_hWnd);
        FormatDrive(*m_pDrive, full, &progress);
        m_nFormatState = FS_SUCCEEDED;
    } catch (const ErrorObject& error) {
        m_errLast = error;
        m_nFormatState = FS_FAILED;
    }
    try {
        if (m_pDrive)
            m_pDrive->Unlock();
    } catch (const ErrorObject& error) {
        // A card the system was not given back counts as a failed format.
        if (m_nFormatState == FS_SUCCEEDED) {
            m_errLast = error;
            m_nFormatState = FS_FAILED;
        }
    }
    m_pDrive.reset();
}

LRESULT CCardwellDlg::OnFormatNotify(WPARAM wParam, LPARAM) {
    if (wParam == kNotifyEnding)
        m_bBusy = FALSE;
    else if (wParam == kNotifyFinished)
        CompleteFormat();
    return 0;
}

void CCardwellDlg::CompleteFormat() {
    m_hThread.Reset();
    if (m_nFormatState == FS_SUCCEEDED) {
        // The drive formatted, not the one the list may show by now.
        NotifyShellOfNewVolume(m_strFormatRoot);
        VolumeIdentity volume;
        const bool readable = QueryMountedVolume(m_strFormatRoot[0], volume);
        ShowMessage(IDS_FORMAT_COMPLETE, MB_ICONINFORMATION);
        if (!readable)
            ShowMessage(IDS_ERR_REINSERT, MB_ICONEXCLAMATION);
    } else {
        ReportError(m_errLast);
    }
    SetFormatState(FS_IDLE);
}

LRESULT CCardwellDlg::OnPowerBroadcast(WPARAM wParam, LPARAM) {
    if (wParam != PBT_APMQUERYSUSPEND || !m_bBusy)
        return TRUE;
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!::GetVersionExW(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS)
        ShowMessage(IDS_ERR_STANDBY, MB_ICONEXCLAMATION);
    return BROADCAST_QUERY_DENY;
}

BOOL CCardwellDlg::OnQueryEndSession() {
    if (!Default())
        return FALSE;
    if (m_nFormatState == FS_FORMATTING) {
        ShowMessage(IDS_ERR_QUIT, MB_OK);
        return FALSE;
    }
    return TRUE;
}
