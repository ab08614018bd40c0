#pragma once

#include <array>
#include <cstdint>

#include "format_options.h"
#include "image_file.h"
#include "sector.h"

// What a run finds before it plans: the image's size and its first sector,
// zero where the file is shorter than a sector.
struct ImageState {
    std::uint64_t bytes = 0;
    std::array<std::uint8_t, kSectorBytes> firstSector{};
};

// Reads the state of an open image. Throws MediumError.
ImageState ReadImageState(const ImageFile& file);

// The state of the image a dry run would format, read without writing or
// locking it; a missing image that --sectors would create counts as new and
// empty. Throws MediumError.
ImageState LookAtImage(const FormatOptions& options);
