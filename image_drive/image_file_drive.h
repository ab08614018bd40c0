#pragma once

#include <cstdint>

#include "image_file.h"
#include "image_file_error.h"
#include "sd_drive.h"

// A card held in an image file, which the caller opens for writing, sizes to
// the card and keeps open while the drive lives; the file's lock is the
// drive's exclusive access. Transfers throw ImageFileError.
class ImageFileDrive : public SDDrive {
public:
    // The card as it would report itself: user area, geometry, protected area.
    ImageFileDrive(ImageFile& file, const SDCardInfo& card);

    int IsNotReady() override;
    // 0 when the file is held locked, 1 for a file opened only to look at.
    int Lock() override;
    void Unlock() override;
    void ReadSectors(void* buffer, std::uint32_t firstSector, std::uint32_t count) override;
    void WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) override;

private:
    ImageFile& m_file;
};
