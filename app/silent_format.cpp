// The silent format: no window, nothing asked, the outcome only as exit code.
#include <memory>

#include "cardwell_app.h"
#include "create_drive.h"
#include "dd_functions.h"
#include "drive_names.h"
#include "format_drive.h"
#include "mounted_volume.h"
#include "sd_device_manager.h"
#include "sd_drive.h"
#include "shell_notify.h"

namespace {

// Exit codes of the silent format.
enum : int {
    kSilentFormatted = 0,
    kSilentVolumeUnreadable = 1,
    kSilentNoCard = 128,
    kSilentWriteProtected = 129,
    kSilentFailed = 130,
    kSilentInUse = 131,
};

// The order of the checks decides which code wins: no drive, the card check,
// write protection, a drive object, the lock; only then is anything written.
int FormatSilently(const std::wstring& drive) {
    if (drive.empty())
        return kSilentNoCard;
    const int driveNumber = DriveNumber(drive);
    try {
        SDDeviceManager manager;
        std::uint16_t status = 0;
        try {
            manager.ChkSDCard(driveNumber, &status);
        } catch (const ErrorObject&) {
            manager.Finalize();
            return kSilentNoCard;
        }
        if (status & kCardWriteProtected) {
            manager.Finalize();
            return kSilentWriteProtected;
        }
        std::unique_ptr<SDDrive> card = CreateDrive(manager, driveNumber);
        if (!card) {
            manager.Finalize();
            return kSilentFailed;
        }
        if (card->Lock() != 0) {
            card.reset();
            manager.Finalize();
            return kSilentInUse;
        }
        FormatDrive(*card, false, nullptr);
        card->Unlock();
        card.reset();

        NotifyShellOfNewVolume(DriveRoot(driveNumber));

        VolumeIdentity volume;
        const bool readable = QueryMountedVolume(drive[0], volume);
        manager.Finalize();
        return readable ? kSilentFormatted : kSilentVolumeUnreadable;
    } catch (...) {
        return kSilentFailed;
    }
}

} // namespace

void CCardwellApp::RunSilentFormat() {
    m_nExitCode = FormatSilently(m_strDrive);
}
