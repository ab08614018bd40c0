#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "controls.h"
#include "dialog.h"
#include "error_object.h"
#include "sd_device_manager.h"
#include "sd_drive.h"
#include "unique_handle.h"

// The worker's notification to the dialog; wParam says which.
constexpr UINT WM_FORMAT_NOTIFY = WM_USER + 100;
enum : WPARAM {
    kNotifyFinished = 0, // the worker has ended: the format's outcome is set
    kNotifyEnding = 2,   // the worker is about to end: stand-by may be allowed again
};

// The formatter's main dialog: pick a card, see its size, choose quick or
// full format, Start, watch the bar fill.
class CCardwellDlg : public CDialog {
public:
    CCardwellDlg();
    ~CCardwellDlg() override;

    enum FormatState : int {
        FS_IDLE = 0,
        FS_FORMATTING = 1,
        FS_SUCCEEDED = 2,
        FS_FAILED = 3,
    };

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    // The two places where an error that a handler let through is reported.
    BOOL OnCmdMsg(UINT id, int code) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnBnClickedHelp();
    LRESULT OnFormatNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnPowerBroadcast(WPARAM wParam, LPARAM lParam);
    BOOL OnDeviceChange(UINT eventType, DWORD_PTR data);
    BOOL OnQueryEndSession();
    BOOL OnHelpInfo(HELPINFO* info);

    void SetFormatState(int state);
    void RefreshDriveList();
    void UpdateCapacity();
    int ShowMessage(UINT id, UINT style);

    DECLARE_MESSAGE_MAP()

private:
    // No Start runs and no format: a command may begin one, or end the dialog.
    bool IsIdle() const { return m_nFormatState == FS_IDLE && !m_bStarting; }
    // Start's part on the dialog's thread: the checks, the lock, the worker.
    void StartFormat(int drive);
    // Releases the drive of a format that did not start.
    void ReleaseDrive();
    // Back to rest after the worker could not be made: the card is given back.
    void AbandonFormat();
    // Nothing to format: an empty capacity, Start off until a card is selected.
    void ShowNoCard();
    static DWORD WINAPI FormatThreadProc(LPVOID parameter);
    void RunFormat();
    void CompleteFormat();
    // RefreshDriveList's work: the list anew when the drive mask changed.
    void RebuildDriveList();
    // The drive number of the selected item, or 0 when nothing is selected.
    int SelectedDrive() const;

    CButton m_btnStart, m_btnHelp, m_btnClose;
    CProgressCtrl m_progress;
    CStatic m_stcCapacity;
    CComboBox m_cmbDrive;
    CButton m_rdoQuick, m_rdoFull;
    CStatic m_stcBanner;
    HICON m_hIcon = nullptr;
    std::unique_ptr<SDDeviceManager> m_pManager;
    DWORD m_dwDriveMask = 0;
    std::wstring m_strCapacityFormat;
    // Written by the worker, read by the dialog's thread.
    std::atomic<int> m_nFormatState{FS_IDLE};
    std::unique_ptr<SDDrive> m_pDrive;
    DWORD m_dwThreadId = 0;
    ErrorObject m_errLast{0, 0, 0};
    HICON m_hIconSmall = nullptr, m_hIconBig = nullptr;
    BOOL m_bBusy = FALSE;
    UniqueHandle m_hThread;
    bool m_bFixedDrive = false;
    // A listed drive is selected and the device manager is there to format
    // it: Start is on whenever the dialog is at rest.
    bool m_bDriveSelected = false;
    // Start's checks and message boxes run: commands that arrive meanwhile
    // (a queued click) must not start a second format or end the dialog.
    bool m_bStarting = false;
    // The volume root of the drive being formatted ("E:\"), fixed at Start:
    // the list's selection may move while the format runs.
    std::wstring m_strFormatRoot;
};
