#pragma once

#include <cstdint>
#include <string>

#include "sd_drive.h"
#include "unique_fd.h"

// A card held in an image file: its size divided by 512 is the card's user
// area. Lock takes an exclusive advisory lock on the file, so that two
// formatters never write the same image at once.
class ImageFileDrive : public SDDrive {
public:
    // Geometry and protected area as the card would report them. Throws
    // ErrorObject (kErrOpenDevice) when the file cannot be opened for writing.
    ImageFileDrive(const std::string& path, std::uint16_t heads, std::uint16_t sectorsPerTrack,
                   std::uint32_t protectedSectors = 0);
    ~ImageFileDrive() override;

    int IsNotReady() override;
    int Lock() override;
    void Unlock() override;
    void ReadSectors(void* buffer, std::uint32_t firstSector, std::uint32_t count) override;
    void WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) override;

    // Sectors of an image file of this many bytes; false if it is no whole
    // number of sectors or too large for a card.
    static bool SectorsForSize(std::uint64_t bytes, std::uint32_t& sectors);

private:
    UniqueFd m_file;
};

// Locations of the errors an image drive throws.
enum : std::int32_t {
    kLocImageOpen = 1001,
    kLocImageSize = 1002,
    kLocImageRead = 1003,
    kLocImageWrite = 1004,
};
