#pragma once

#include <cstdint>

#include "sd_drive.h"

class SDDeviceManager;

// The base of the Windows drives: the card is identified through the device
// manager on a DD handle, and its volume is the one the system mounts.
class SDManagedDrive : public SDDrive {
public:
    ~SDManagedDrive() override;

    // Nonzero when no DD handle is open; the variants refine it.
    int IsNotReady() override;
    // Asks the system for the mounted volume.
    bool CheckVolume(std::uint32_t serialNumber, const wchar_t* fileSystemName) override;

protected:
    SDManagedDrive(SDDeviceManager* deviceManager, int driveNumber);

    // Opens a DD handle and identifies the card into m_cardInfo.
    void OpenCard();
    // Releases the DD handle if one is open.
    void CloseCard();
    // Releases the DD handle, if open, where nothing may be thrown.
    void ReleaseCard() noexcept;

    SDDeviceManager* m_pDeviceManager;
    std::uint32_t m_hCard = 0;
};

// Where OpenCard throws when the device manager gave no handle.
constexpr std::int32_t kLocNoHandle = 278;
