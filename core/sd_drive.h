#pragma once

#include <cstdint>

#include "error_object.h"
#include "sd_card_info.h"

// One SD card reached by its drive letter, with exclusive access and raw
// sector transfers. Sector numbers and counts are in 512-byte sectors once
// the card has been identified. The Windows drives derive from
// SDManagedDrive (windows_drives/); cards in image files and block devices
// are reached through MediumDrive (image_drive/).
class SDDrive {
public:
    SDDrive(const SDDrive&) = delete;
    SDDrive& operator=(const SDDrive&) = delete;
    virtual ~SDDrive();

    // Nonzero when the object cannot be used.
    virtual int IsNotReady() = 0;
    // 0 on success (also when already locked), 1 when access was refused.
    virtual int Lock() = 0;
    // Releases exclusive access if held and makes the system re-read the card.
    virtual void Unlock() = 0;
    virtual void ReadSectors(void* buffer, std::uint32_t firstSector, std::uint32_t count) = 0;
    virtual void WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) = 0;
    // True if the card's volume can be queried and matches the given serial
    // number (0: any) and file-system name (null: any). Here the card's own
    // boot sector is read, as a system that mounts it would; Windows drives
    // ask the system instead.
    virtual bool CheckVolume(std::uint32_t serialNumber, const wchar_t* fileSystemName);

    int DriveNumber() const { return m_nDrive; }
    wchar_t DriveLetter() const { return static_cast<wchar_t>(L'@' + m_nDrive); }
    // Null until the card has been identified.
    const SDCardInfo* CardInfo() const { return m_pCardInfo; }
    bool IsLocked() const { return m_bLocked != 0; }

protected:
    explicit SDDrive(int driveNumber);

    // A card without heads or sectors per track cannot be laid out.
    void RequireGeometry() const;

    int m_nDrive;
    SDCardInfo m_cardInfo;
    int m_bLocked = 0;
    const SDCardInfo* m_pCardInfo = nullptr;
};

// Where a drive throws for a card it cannot lay out.
constexpr std::int32_t kLocNoGeometry = 290;
