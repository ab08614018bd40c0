#include "image_state.h"

#include <algorithm>
#include <cerrno>

#include "medium_error.h"

ImageState ReadImageState(const ImageFile& file) {
    ImageState state;
    state.bytes = file.Size();
    const std::size_t head =
        static_cast<std::size_t>(std::min<std::uint64_t>(state.bytes, state.firstSector.size()));
    file.Read(0, state.firstSector.data(), head);
    return state;
}

ImageState LookAtImage(const FormatOptions& options) {
    try {
        return ReadImageState(ImageFile(options.imagePath, ImageAccess::kLook));
    } catch (const MediumError& error) {
        if (options.sectors && error.Location() == kLocImageOpen && error.SystemError() == ENOENT)
            return ImageState{};
        throw;
    }
}
