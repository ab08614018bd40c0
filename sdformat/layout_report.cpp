#include "layout_report.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>

#include "sector.h"
#include "standard_output.h"

namespace {

std::string Hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

std::string Size(std::uint64_t sectors) {
    char text[32];
    const double kib = double(sectors) * kSectorBytes / 1024;
    if (kib < 1024)
        std::snprintf(text, sizeof text, "%.1f KiB", kib);
    else
        std::snprintf(text, sizeof text, "%.1f MiB", kib / 1024);
    return text;
}

const char* Mode(bool full) {
    return full ? "full" : "quick";
}

// Emits "key":value pairs, comma separated, in the order given.
class JsonObject {
public:
    explicit JsonObject(std::ostream& out) : m_out(out) { m_out << '{'; }
    ~JsonObject() { m_out << "}\n"; }

    JsonObject& Number(const char* key, std::uint64_t value) { return Raw(key, std::to_string(value)); }
    JsonObject& Text(const char* key, const std::string& value) { return Raw(key, '"' + value + '"'); }
    JsonObject& Bool(const char* key, bool value) { return Raw(key, value ? "true" : "false"); }

private:
    JsonObject& Raw(const char* key, const std::string& value) {
        m_out << (m_bFirst ? "" : ",") << '"' << key << "\":" << value;
        m_bFirst = false;
        return *this;
    }

    std::ostream& m_out;
    bool m_bFirst = true;
};

void PrintDevice(std::ostream& out, const DeviceReport& device) {
    out << "device:    " << device.kind;
    if (const std::optional<int> error = device.rereadError) {
        if (*error == 0)
            out << "; the kernel has read the new partition table";
        else
            out << "; the kernel did not read the new partition table (" << std::strerror(*error)
                << "): it shows once the card is put in again";
    }
    out << '\n';
}

} // namespace

void PrintJson(std::ostream& out, const RunReport& report) {
    const SDCardInfo& card = report.plan.card;
    const SDFormatLayout& l = report.plan.layout;
    const std::pair<const char*, std::uint64_t> numbers[] = {
        {"total_sectors", card.totalSectors},
        {"protected_sectors", card.protectedSectors},
        {"heads", card.heads},
        {"sectors_per_track", card.sectorsPerTrack},
        {"fat_bits", l.fatBits},
        {"sc", l.sectorsPerCluster},
        {"bu", l.boundaryUnit},
        {"rsc", l.reservedSectors},
        {"rde", l.rootEntries},
        {"sf", l.sectorsPerFat},
        {"ssa", l.systemArea},
        {"nom", l.partitionStart},
        {"max", l.maxCluster},
        {"clusters", l.ClusterCount()},
        {"partition_size", l.partitionSize},
        {"partition_type", l.partitionType},
        {"start_head", l.start.head},
        {"start_sector", l.start.sector},
        {"start_cylinder", l.start.cylinder},
        {"end_head", l.end.head},
        {"end_sector", l.end.sector},
        {"end_cylinder", l.end.cylinder},
        {"image_sectors", l.ImageSectors()},
    };
    JsonObject json(out);
    json.Text("file_system", FileSystemName(l));
    for (const auto& [key, value] : numbers)
        json.Number(key, value);
    if (l.fileSystem == FileSystem::kExFat) {
        // The boot sector's own names for what rsc, sf and ssa hold, from the partition's start.
        const std::pair<const char*, std::uint64_t> exFat[] = {
            {"fat_offset", l.reservedSectors},     {"fat_length", l.sectorsPerFat},
            {"cluster_heap_offset", l.systemArea}, {"cluster_count", l.ClusterCount()},
            {"volume_length", l.volumeLength},     {"number_of_fats", l.numberOfFats},
        };
        for (const auto& [key, value] : exFat)
            json.Number(key, value);
    }
    json.Text("mode", Mode(report.full)).Bool("written", report.serial.has_value());
    if (report.serial)
        json.Text("serial", Hex(*report.serial, 8));
    if (!report.device)
        return;
    json.Text("device", report.device->kind);
    if (const std::optional<int> error = report.device->rereadError) {
        json.Bool("partitions_reread", *error == 0);
        if (*error != 0)
            json.Text("reread_error", std::strerror(*error));
    }
}

void PrintSummary(std::ostream& out, const RunReport& report) {
    const SDCardInfo& card = report.plan.card;
    const SDFormatLayout& l = report.plan.layout;
    const std::uint32_t imageEnd = l.ImageSectors() - 1;
    const std::uint32_t partitionEnd = l.partitionStart + l.partitionSize - 1;

    out << "card:      " << card.totalSectors << " sectors (" << Size(card.totalSectors) << "), "
        << card.protectedSectors << " protected, " << card.heads << " heads, " << card.sectorsPerTrack
        << " sectors per track\n";
    out << "volume:    " << FileSystemName(l) << ", " << l.ClusterCount() << " clusters of "
        << Size(l.sectorsPerCluster) << " (" << l.sectorsPerCluster << " sectors)\n";
    out << "partition: sectors " << l.partitionStart << " to " << partitionEnd << " (" << l.partitionSize
        << " sectors), type " << Hex(l.partitionType, 2) << '\n';
    if (report.device)
        PrintDevice(out, *report.device);
    if (!report.serial) {
        out << "dry run:   nothing written; the system area is sectors 0 to " << imageEnd << '\n';
        return;
    }
    out << "written:   " << Mode(report.full) << " format, system area in sectors 0 to " << imageEnd;
    if (report.full && imageEnd + 1 < card.totalSectors)
        out << ", 0xFF in sectors " << imageEnd + 1 << " to " << card.totalSectors - 1;
    out << "; volume serial " << Hex(*report.serial, 8) << '\n';
}

void WriteReport(const RunReport& report, bool json) {
    std::ostringstream text;
    if (json)
        PrintJson(text, report);
    else
        PrintSummary(text, report);
    WriteStandardOutput(text.str());
}
