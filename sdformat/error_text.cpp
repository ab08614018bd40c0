#include "error_text.h"

#include <cstdio>

#include "format_drive.h"
#include "image_file_drive.h"

namespace {

struct ErrorText {
    std::int32_t location;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {kLocCardTooSmall, "card too small for a file system"},
    {kLocImageOpen, "cannot open the image for writing"},
    {kLocImageSize, "image size is not a whole number of sectors or too large"},
    {kLocImageRead, "reading the image failed"},
    {kLocImageWrite, "writing the image failed"},
};

} // namespace

std::string DescribeError(const ErrorObject& error) {
    if (error.Origin() == kOriginCore)
        for (const ErrorText& entry : kErrorTexts)
            if (entry.location == error.Location())
                return entry.text;
    char text[96];
    std::snprintf(text, sizeof text, "format failed (origin %d, location %d, code 0x%X)",
                  static_cast<int>(error.Origin()), static_cast<int>(error.Location()),
                  static_cast<unsigned>(error.Code()));
    return text;
}
