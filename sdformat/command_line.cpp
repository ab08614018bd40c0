#include "command_line.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "cli_error.h"

namespace {

// The whole text as an unsigned number: no sign, no blanks, nothing after it.
std::optional<std::uint64_t> ToNumber(const std::string& text, int base) {
    std::uint64_t value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value, base);
    if (text.empty() || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

std::uint64_t ParseDecimal(const std::string& option, const std::string& text, std::uint64_t low,
                           std::uint64_t high) {
    const std::optional<std::uint64_t> value = ToNumber(text, 10);
    if (!value || *value < low || *value > high)
        throw UsageError(option + ": '" + text + "' is not a number from " + std::to_string(low) +
                         " to " + std::to_string(high));
    return *value;
}

std::uint32_t ParseSerial(const std::string& option, const std::string& text) {
    const bool prefixed = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::optional<std::uint64_t> value = ToNumber(prefixed ? text.substr(2) : text, 16);
    if (!value || *value > UINT32_MAX)
        throw UsageError(option + ": '" + text + "' is not a hex number from 0x0 to 0xFFFFFFFF");
    return static_cast<std::uint32_t>(*value);
}

void ChooseFileSystem(FormatOptions& options, SdxcFileSystem fileSystem) {
    if (options.fileSystem && *options.fileSystem != fileSystem)
        throw UsageError("--exfat and --fat32 exclude each other");
    options.fileSystem = fileSystem;
}

constexpr std::uint64_t kMaxHeads = 255;
constexpr std::uint64_t kMaxSectorsPerTrack = 63;

using Apply = void (*)(FormatOptions&, const std::string& option, const std::string& value);

struct OptionRule {
    const char* name;
    bool takesValue;
    Apply apply;
};

const OptionRule kOptionRules[] = {
    {"--sectors", true,
     [](FormatOptions& o, const std::string& n, const std::string& v) {
         o.sectors = static_cast<std::uint32_t>(ParseDecimal(n, v, 1, UINT32_MAX));
     }},
    {"--full", false, [](FormatOptions& o, const std::string&, const std::string&) { o.full = true; }},
    {"--protected", true,
     [](FormatOptions& o, const std::string& n, const std::string& v) {
         o.protectedSectors = static_cast<std::uint32_t>(ParseDecimal(n, v, 0, UINT32_MAX));
     }},
    {"--heads", true,
     [](FormatOptions& o, const std::string& n, const std::string& v) {
         o.heads = static_cast<std::uint16_t>(ParseDecimal(n, v, 1, kMaxHeads));
     }},
    {"--spt", true,
     [](FormatOptions& o, const std::string& n, const std::string& v) {
         o.sectorsPerTrack = static_cast<std::uint16_t>(ParseDecimal(n, v, 1, kMaxSectorsPerTrack));
     }},
    {"--serial", true,
     [](FormatOptions& o, const std::string& n, const std::string& v) { o.serial = ParseSerial(n, v); }},
    {"--exfat", false,
     [](FormatOptions& o, const std::string&, const std::string&) { ChooseFileSystem(o, SdxcFileSystem::kExFat); }},
    {"--fat32", false,
     [](FormatOptions& o, const std::string&, const std::string&) { ChooseFileSystem(o, SdxcFileSystem::kFat32); }},
    {"--force", false, [](FormatOptions& o, const std::string&, const std::string&) { o.force = true; }},
    {"--dry-run", false,
     [](FormatOptions& o, const std::string&, const std::string&) { o.dryRun = true; }},
    {"--json", false, [](FormatOptions& o, const std::string&, const std::string&) { o.json = true; }},
    {"--help", false, [](FormatOptions& o, const std::string&, const std::string&) { o.help = true; }},
};

const OptionRule* FindRule(const std::string& name) {
    for (const OptionRule& rule : kOptionRules)
        if (name == rule.name)
            return &rule;
    return nullptr;
}

} // namespace

FormatOptions ParseCommandLine(const std::vector<std::string>& args) {
    FormatOptions options;
    std::vector<std::string> images;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            images.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Both "--name value" and "--name=value".
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionRule* rule = FindRule(name);
        if (!rule)
            throw UsageError("unknown option '" + name + "' (see --help)");
        std::string value;
        if (equals != std::string::npos) {
            if (!rule->takesValue)
                throw UsageError(name + " takes no value");
            value = arg.substr(equals + 1);
        } else if (rule->takesValue) {
            if (i + 1 == args.size())
                throw UsageError(name + " needs a value");
            value = args[++i];
        }
        rule->apply(options, name, value);
    }
    if (options.help)
        return options;
    if (images.size() != 1)
        throw UsageError(images.empty() ? "no image file or device given (see --help)"
                                        : "more than one image file or device given");
    options.imagePath = images.front();
    return options;
}

const char* UsageText() {
    return "Usage: sdformat [options] IMAGE\n"
           "       sdformat [options] DEVICE\n"
           "Formats the SD card image file IMAGE; its size divided by 512 is the card's\n"
           "number of sectors. Or formats the card in DEVICE, a whole block device such\n"
           "as /dev/mmcblk0 or /dev/sdb (never a partition), with the size and registers\n"
           "the kernel reports for it; this needs write access to the device (root).\n"
           "\n"
           "  --sectors N     first create (sparse) or resize IMAGE to N sectors\n"
           "  --full          also fill everything after the system area with 0xFF\n"
           "                  (default: quick format, the system area only)\n"
           "  --protected N   sectors in the card's protected area (default: 0 for an\n"
           "                  image, what an SD card on an SD host reports)\n"
           "  --heads H       heads, 1 to 255\n"
           "  --spt S         sectors per track, 1 to 63\n"
           "                  (default geometry: what a card of that size reports)\n"
           "  --serial 0xXXXXXXXX  fixed volume serial (default: drawn from the time)\n"
           "  --exfat         exFAT, as the SD rules give SDXC cards (above 66945024\n"
           "                  sectors; the default there, refused below)\n"
           "  --fat32         FAT32 on an SDXC card, laid out as on the largest SDHC\n"
           "                  cards (for devices that read no exFAT); refused for cards\n"
           "                  of up to 4153344 sectors, which get FAT12 or FAT16"
           "  --force         format IMAGE even if it holds neither zeros, a partition\n"
           "                  table nor a FAT boot sector in its first sector; format\n"
           "                  DEVICE even if it is neither an SD card on an SD host nor\n"
           "                  a removable disk. Never formatted, even so: a partition,\n"
           "                  a read-only device, the disk of / or /boot, a disk that\n"
           "                  is mounted, used as swap, stacked on or in use elsewhere\n"
           "  --dry-run       compute and print the layout, write nothing (on DEVICE:\n"
           "                  read nothing but its sizes)\n"
           "  --json          print the layout as one JSON object\n"
           "  --help          print this text\n"
           "\n"
           "Exit status: 0 on success, 2 for bad options, 128 plus the signal's number\n"
           "when SIGINT or SIGTERM stopped the run (between two writes), 1 for any other\n"
           "failure. A run refused for bad input leaves IMAGE or DEVICE as it was; an\n"
           "IMAGE the run created is removed again when the run fails or is stopped.\n";
}
