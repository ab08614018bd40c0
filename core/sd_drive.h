#pragma once

#include <cstdint>

#include "error_object.h"
#include "sd_card_info.h"

class SDDeviceManager;

// One SD card reached by its drive letter, with exclusive access and raw
// sector transfers. Sector numbers and counts are in 512-byte sectors once
// the card has been identified.
class SDDrive {
public:
    SDDrive(const SDDrive&) = delete;
    SDDrive& operator=(const SDDrive&) = delete;
    virtual ~SDDrive();

    // Nonzero when the object cannot be used.
    virtual int IsNotReady();
    // 0 on success (also when already locked), 1 when access was refused.
    virtual int Lock() = 0;
    // Releases exclusive access if held and makes the system re-read the card.
    virtual void Unlock() = 0;
    virtual void ReadSectors(void* buffer, std::uint32_t firstSector, std::uint32_t count) = 0;
    virtual void WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) = 0;
    // True if the mounted volume can be queried and matches the given serial
    // number (0: any) and file-system name (null: any).
    virtual bool CheckVolume(std::uint32_t serialNumber, const wchar_t* fileSystemName);

    int DriveNumber() const { return m_nDrive; }
    wchar_t DriveLetter() const { return static_cast<wchar_t>(L'@' + m_nDrive); }
    // Null until the card has been identified.
    const SDCardInfo* CardInfo() const { return m_pCardInfo; }
    bool IsLocked() const { return m_bLocked != 0; }

protected:
    SDDrive(SDDeviceManager* deviceManager, int driveNumber);

    // Opens a DD handle and identifies the card into m_cardInfo.
    void OpenCard();
    // Releases the DD handle if one is open.
    void CloseCard();
    // Releases the DD handle, if open, where nothing may be thrown.
    void ReleaseCard() noexcept;
    // A card without heads or sectors per track cannot be laid out.
    void RequireGeometry() const;

    SDDeviceManager* m_pDeviceManager;
    int m_nDrive;
    SDCardInfo m_cardInfo;
    std::uint32_t m_hCard = 0;
    int m_bLocked = 0;
    const SDCardInfo* m_pCardInfo = nullptr;
};

// Where the drive family throws.
enum : std::int32_t {
    kLocNoHandle = 278,
    kLocNoGeometry = 290,
};
