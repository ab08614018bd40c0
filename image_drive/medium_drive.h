#pragma once

#include <cstdint>

#include "card_medium.h"
#include "medium_error.h"
#include "sd_drive.h"

// A card held in an image file or a block device, which the caller opens
// for writing, checks against the card and keeps open while the drive
// lives; the medium's exclusive hold is the drive's exclusive access.
// Transfers throw MediumError.
class MediumDrive : public SDDrive {
public:
    // The card as it would report itself: user area, geometry, protected area.
    MediumDrive(CardMedium& medium, const SDCardInfo& card);

    int IsNotReady() override;
    // 0 when the medium is held, 1 for one opened only to look at.
    int Lock() override;
    void Unlock() override;
    void ReadSectors(void* buffer, std::uint32_t firstSector, std::uint32_t count) override;
    void WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) override;

private:
    CardMedium& m_medium;
};
