#include "sd_markers.h"

#include <cwchar>

#include "multi_sz.h"
#include "sd_commands.h"

namespace {

constexpr wchar_t kSdStorageClassId[] = L"SD\\CLASS_STORAGE";
constexpr wchar_t kUsbSdId[] = L"USBSTOR\\SD";
constexpr const wchar_t* kSdMmcMarkers[] = {L"SD/MMC", L"SD#MMC"};

} // namespace

bool HasSdCompatibleId(const wchar_t* compatibleIds, std::size_t bound) {
    return IsFirstInMultiSz(compatibleIds, kSdStorageClassId, bound) || IsInMultiSz(compatibleIds, kUsbSdId, bound);
}

bool HasSdMmcMarker(const wchar_t* deviceId) {
    for (const wchar_t* marker : kSdMmcMarkers) {
        if (std::wcsstr(deviceId, marker))
            return true;
    }
    return false;
}

bool IsKnownCsdStructure(const std::uint8_t* csd) {
    const std::uint8_t structure = ReadCsdStructure(csd);
    return structure == kCsdVersion1 || structure == kCsdVersion2;
}
