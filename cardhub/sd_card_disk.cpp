#include "sd_card_disk.h"

namespace {

// The floppy media of MEDIA_TYPE: 1 (F5_1Pt2_512) to 10 (F5_160_512) and 13
// (F3_120M_512) to 25 (F3_32M_512); 11 and 12 are removable and fixed disks.
constexpr std::uint32_t kFloppyTypes[][2] = {{1, 10}, {13, 25}};

char FoldAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size())
        return false;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (FoldAscii(left[i]) != FoldAscii(right[i]))
            return false;
    return true;
}

} // namespace

bool IsCardReaderProduct(std::string_view product) {
    const std::string_view trimmed = TrimSpaces(product);
    for (const CardReaderProduct& reader : kCardReaderProducts)
        if (EqualsIgnoringAsciiCase(trimmed, reader.product))
            return true;
    return false;
}

DiskKind ClassifyDisk(std::uint32_t bus, bool removableMedia, std::string_view product) {
    if (bus == kBusSd || bus == kBusMmc)
        return DiskKind::kSdHost;
    // A USB disk of fixed media is a hard disk, whatever it calls itself.
    if (bus != kBusUsb || !removableMedia)
        return DiskKind::kOther;
    return IsCardReaderProduct(product) ? DiskKind::kUsbCardReader : DiskKind::kUsbRemovable;
}

bool IsFloppyMediaType(std::uint32_t mediaType) {
    for (const auto& range : kFloppyTypes)
        if (mediaType >= range[0] && mediaType <= range[1])
            return true;
    return false;
}
