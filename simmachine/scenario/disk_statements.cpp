#include "disk_statements.h"

namespace {

constexpr std::uint32_t kMaxBusType = 0x7F; // BusTypeMaxReserved

struct BusName {
    const char* name;
    DWORD bus;
};

constexpr BusName kBuses[] = {
    {"sd", BusTypeSd},
    {"usb", BusTypeUsb},
    {"mmc", BusTypeMmc},
    {"scsi", BusTypeScsi},
    {"atapi", BusTypeAtapi},
    {"ata", BusTypeAta},
    {"sata", BusTypeSata},
    {"raid", BusTypeRAID},
    {"virtual", BusTypeVirtual},
    {"file-backed-virtual", BusTypeFileBackedVirtual},
    {"spaces", BusTypeSpaces},
    {"nvme", BusTypeNvme},
    {"unknown", BusTypeUnknown},
};

// INQUIRY data holds 8 vendor and 16 product characters.
constexpr std::size_t kMaxVendorChars = 8;
constexpr std::size_t kMaxProductChars = 16;

// "disk N bus NAME|NUMBER"
bool ParseBus(const ScenarioLine& line, DiskIdentityLines& identity) {
    if (line.Size() != 4)
        return false;
    if (const BusName* bus = FindNamed(kBuses, line[3])) {
        identity.bus = bus->bus;
        return true;
    }
    DWORD number = 0;
    if (!ParseNumber(line[3], number, kMaxBusType))
        return false;
    identity.bus = number;
    return true;
}

// "disk N vendor TEXT" and "disk N product TEXT": the rest of the line, spaces inside kept.
bool ParseInquiryText(const ScenarioLine& line, std::size_t maxChars, std::optional<std::string>& text) {
    const std::string rest = line.From(3);
    if (rest.empty() || rest.size() > maxChars)
        return false;
    text = rest;
    return true;
}

// "WORD yes|no"
bool ParseYesNo(const ScenarioLine& line, std::optional<bool>& flag) {
    if (line.Size() != 4 || (line[3] != "yes" && line[3] != "no"))
        return false;
    flag = line[3] == "yes";
    return true;
}

} // namespace

bool ParseDiskDeviceStatement(const ScenarioLine& line, DiskDescription& disk) {
    DiskIdentityLines& identity = disk.identity;
    if (line.Is(2, "bus"))
        return ParseBus(line, identity);
    if (line.Is(2, "removable-media"))
        return ParseYesNo(line, identity.removableMedia);
    if (line.Is(2, "vendor"))
        return ParseInquiryText(line, kMaxVendorChars, identity.vendor);
    if (line.Is(2, "product"))
        return ParseInquiryText(line, kMaxProductChars, identity.product);
    if (line.Is(2, "media") && line.Size() == 4 && (line[3] == "absent" || line[3] == "present")) {
        disk.mediaPresent = line[3] == "present";
        return true;
    }
    if (line.Is(2, "floppy") && line.Size() == 3) {
        disk.floppy = true;
        return true;
    }
    return false;
}
