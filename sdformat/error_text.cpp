#include "error_text.h"

#include <cstdio>
#include <cstring>

#include "format_drive.h"
#include "medium_error.h"

namespace {

struct ErrorText {
    std::int32_t location;
    const char* text;
    // The reason of a transfer that stopped short without a system error.
    const char* shortReason = nullptr;
};

constexpr ErrorText kErrorTexts[] = {
    {kLocCardTooSmall, "card too small for a file system"},
    {kLocImageOpen, "cannot open the image"},
    {kLocImageCreate, "cannot create the image"},
    {kLocImageNotRegular, "not a regular file"},
    {kLocImageLocked, "image is locked by another formatter"},
    {kLocImageLock, "cannot lock the image"},
    {kLocImageReplaced, "image was removed or replaced while it was being opened"},
    {kLocImageQuery, "cannot read the image's size"},
    {kLocImageResize, "cannot resize the image"},
    {kLocImageRead, "reading the image failed", "the image ends there"},
    {kLocImageWrite, "writing the image failed", "nothing was written"},
    {kLocImageFlush, "flushing the image to its disk failed"},
    {kLocDeviceOpen, "cannot open the device"},
    {kLocDeviceBusy, "device is in use: mounted, active as swap, stacked on or held open by another program"},
    {kLocDeviceReplaced, "device was replaced by something else while it was being opened"},
    {kLocDeviceQuery, "cannot read the device's size or state"},
    {kLocDeviceRead, "reading the device failed", "the device ends there"},
    {kLocDeviceWrite, "writing the device failed", "nothing was written"},
    {kLocDeviceFlush, "flushing the device failed"},
    {kLocDeviceDropBuffers, "cannot drop the kernel's buffers of the device"},
};

// Where a transfer stopped and why, as the system tells it.
std::string MediumDetail(const MediumError& error, const ErrorText& entry) {
    std::string detail;
    if (error.Sector())
        detail += " at sector " + std::to_string(*error.Sector());
    if (error.SystemError() != 0)
        detail += std::string(": ") + std::strerror(error.SystemError());
    else if (entry.shortReason)
        detail += std::string(": ") + entry.shortReason;
    return detail;
}

} // namespace

std::string DescribeError(const ErrorObject& error) {
    const auto* mediumError = dynamic_cast<const MediumError*>(&error);
    if (error.Origin() == kOriginCore)
        for (const ErrorText& entry : kErrorTexts)
            if (entry.location == error.Location())
                return entry.text + (mediumError ? MediumDetail(*mediumError, entry) : std::string());
    char text[96];
    std::snprintf(text, sizeof text, "format failed (origin %d, location %d, code 0x%X)",
                  static_cast<int>(error.Origin()), static_cast<int>(error.Location()),
                  static_cast<unsigned>(error.Code()));
    return text;
}
