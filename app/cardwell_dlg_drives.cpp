// The main dialog's drive list and capacity display.
#include <windows.h>
#include <dbt.h>

#include <cstdio>

#include "cardwell_dlg.h"
#include "create_drive.h"
#include "dd_functions.h"
#include "drive_names.h"

namespace {

constexpr std::int32_t kLocCapacityDrive = 650;

} // namespace

int CCardwellDlg::SelectedDrive() const {
    const int index = m_cmbDrive.GetCurSel();
    return index == CB_ERR ? 0 : DriveNumber(m_cmbDrive.GetLBText(index));
}

void CCardwellDlg::RefreshDriveList() {
    if (!m_pManager || m_bFixedDrive)
        return;
    try {
        RebuildDriveList();
    } catch (...) {
        // Whatever the list holds now, no capacity or Start is left from before.
        ShowNoCard();
        throw;
    }
}

void CCardwellDlg::RebuildDriveList() {
    std::uint32_t mask = 0;
    m_pManager->EnumSDDrive(&mask);
    if (mask == m_dwDriveMask)
        return;
    m_dwDriveMask = mask;

    const int remembered = SelectedDrive();
    bool rememberedListed = false;
    {
        m_cmbDrive.SetRedraw(FALSE);
        // Redrawing comes back however the rebuild ends.
        struct Redraw {
            const CComboBox& list;
            ~Redraw() { list.SetRedraw(TRUE); }
        } redraw{m_cmbDrive};
        m_cmbDrive.ResetContent();
        for (int drive = kFirstDrive; drive <= kLastDrive; ++drive) {
            if (!(mask & (1u << drive)))
                continue;
            std::uint16_t status = 0;
            m_pManager->ChkSDCard(drive, &status);
            if (!(status & kCardPresent))
                continue;
            const int index = m_cmbDrive.AddString(DriveRoot(drive));
            if (drive == remembered) {
                m_cmbDrive.SetCurSel(index);
                rememberedListed = true;
            }
        }
    }
    if (!rememberedListed)
        m_cmbDrive.SetCurSel(0);
    UpdateCapacity();
}

void CCardwellDlg::ShowNoCard() {
    m_bDriveSelected = false;
    m_btnStart.EnableWindow(FALSE);
    m_stcCapacity.SetWindowText(L"");
}

void CCardwellDlg::UpdateCapacity() {
    ShowNoCard();
    const int drive = SelectedDrive();
    if (!m_pManager || drive == 0)
        return;
    m_bDriveSelected = true;
    try {
        const std::unique_ptr<SDDrive> card = CreateDrive(*m_pManager, drive);
        if (!card)
            throw ErrorObject(kOriginDialog, kLocCapacityDrive, kErrNoDrive);
        const SDCardInfo& info = *card->CardInfo();
        const float megabytes = static_cast<float>(double(info.bytesPerSector) * info.totalSectors / 1024 / 1024);
        wchar_t text[64];
        std::swprintf(text, sizeof text / sizeof text[0], m_strCapacityFormat.c_str(), double(megabytes));
        m_stcCapacity.SetWindowText(text);
    } catch (...) {
        // A card that cannot be read leaves the label empty and shows no message.
    }
    // Start stays off while a format runs, whatever the list does meanwhile.
    if (m_nFormatState == FS_IDLE)
        m_btnStart.EnableWindow(TRUE);
}

BOOL CCardwellDlg::OnDeviceChange(UINT eventType, DWORD_PTR data) {
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
    if ((eventType == DBT_DEVICEARRIVAL || eventType == DBT_DEVICEREMOVECOMPLETE) && header &&
        header->dbch_devicetype == DBT_DEVTYP_VOLUME)
        RefreshDriveList();
    return TRUE;
}
