#include "scenario_parser.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "device_tree_statements.h"
#include "disk_statements.h"
#include "host_path.h"
#include "scenario_line.h"
#include "sd_statements.h"
#include "text.h"

namespace {

struct PlatformName {
    const char* name;
    DWORD platformId;
};

constexpr PlatformName kPlatforms[] = {
    {"nt", VER_PLATFORM_WIN32_NT},
    {"9x", VER_PLATFORM_WIN32_WINDOWS},
    {"win32s", VER_PLATFORM_WIN32s},
};

struct HubAnswerName {
    const char* name;
    std::optional<std::uint32_t> HubAnswers::*field;
    std::uint32_t max;
};

constexpr HubAnswerName kHubAnswers[] = {
    {"protected", &HubAnswers::protectedSectors, 0xFFFFFFFF},
    {"heads", &HubAnswers::heads, 0xFFFF},
    {"spt", &HubAnswers::sectorsPerTrack, 0xFFFF},
    {"bytes-per-sector", &HubAnswers::bytesPerSector, 32768},
    {"status", &HubAnswers::status, 0xFFFF},
};

struct TargetName {
    const char* name;
    Target target;
};

constexpr TargetName kTargets[] = {
    {"volume", Target::kVolume},
    {"disk", Target::kDisk},
    {"vwin32", Target::kVwin32},
    {"any", Target::kAny},
};

// SD command indexes have six bits.
constexpr std::uint8_t kMaxSdCommandIndex = 63;

bool IsSectorSize(std::uint32_t bytes) {
    return bytes >= 512 && (bytes & (bytes - 1)) == 0;
}

// A plain file location for a path word, or empty.
std::wstring FilePath(const ScenarioLine& line, std::size_t index) {
    return PlainFilePath(HostPath(Widen(line.From(index))));
}

bool ParseSystem(const ScenarioLine& line, Scenario& scenario, int) {
    if (line.Size() != 5)
        return false;
    SystemVersion version;
    const PlatformName* platform = FindNamed(kPlatforms, line[1]);
    if (!platform)
        return false;
    version.platformId = platform->platformId;
    // Outside NT the build number shares its DWORD with the version.
    const bool packed = version.platformId != VER_PLATFORM_WIN32_NT;
    if (!ParseNumber(line[2], version.major, packed ? 0xFF : 0xFFFFFFFF) ||
        !ParseNumber(line[3], version.minor, packed ? 0xFF : 0xFFFFFFFF) ||
        !ParseNumber(line[4], version.build, packed ? 0xFFFF : 0xFFFFFFFF))
        return false;
    scenario.system = version;
    return true;
}

// "disk N hold-after-writes WRITES [for MS]"
bool ParseHold(const ScenarioLine& line, DiskDescription& disk) {
    WriteHoldRule hold;
    if ((line.Size() != 4 && line.Size() != 6) || !ParseNumber(line[3], hold.after))
        return false;
    if (line.Size() == 6 && (line[4] != "for" || !ParseNumber(line[5], hold.limitMs, kMaxHoldLimitMs)))
        return false;
    disk.hold = hold;
    return true;
}

bool ParseDisk(const ScenarioLine& line, Scenario& scenario, int lineNumber) {
    unsigned number = 0;
    if (line.Size() < 3 || !ParseNumber(line[1], number, kMaxDiskNumber))
        return false;
    const auto found = scenario.disks.find(number);
    const std::string& what = line[2];
    if (what == "sectors" || what == "file") {
        if (found != scenario.disks.end() || line.Size() < 4)
            return false;
        DiskDescription disk;
        disk.line = lineNumber;
        if (what == "sectors") {
            if (line.Size() != 4 || !ParseNumber(line[3], disk.sectors, 0xFFFFFFFF) || disk.sectors == 0)
                return false;
        } else {
            disk.imagePath = FilePath(line, 3);
            if (disk.imagePath.empty())
                return false;
        }
        scenario.disks[number] = disk;
        return true;
    }
    if (found == scenario.disks.end())
        return false;
    DiskDescription& disk = found->second;
    if (what == "write-protected" && line.Size() == 3) {
        disk.writeProtected = true;
        return true;
    }
    std::uint32_t writes = 0;
    if (what == "pull-after-writes" && line.Size() == 4 && ParseNumber(line[3], writes)) {
        disk.pullAfterWrites = writes;
        return true;
    }
    std::uint64_t reported = 0;
    if (what == "reports" && line.Size() == 4 && ParseNumber(line[3], reported, kMaxReportedSectors)) {
        disk.reportedSectors = reported;
        return true;
    }
    if (what == "hold-after-writes")
        return ParseHold(line, disk);
    return ParseDiskDeviceStatement(line, disk) || ParseSdStatement(line, disk);
}

bool ParseLetter(const std::string& word, wchar_t& letter) {
    if (word.size() != 1 || !std::isalpha(static_cast<unsigned char>(word[0])))
        return false;
    letter = static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(word[0])));
    return true;
}

// "drive L spans DISK...": defined disks other than its own, each once.
bool ParseSpans(const ScenarioLine& line, const Scenario& scenario, DriveDescription& drive) {
    std::vector<unsigned> disks;
    for (std::size_t i = 3; i < line.Size(); ++i) {
        unsigned disk = 0;
        if (!ParseNumber(line[i], disk, kMaxDiskNumber) || !scenario.disks.count(disk) || disk == drive.disk ||
            std::find(disks.begin(), disks.end(), disk) != disks.end())
            return false;
        disks.push_back(disk);
    }
    drive.spans = disks;
    return true;
}

bool ParseDrive(const ScenarioLine& line, Scenario& scenario, int) {
    wchar_t letter = 0;
    if (line.Size() < 3 || !ParseLetter(line[1], letter))
        return false;
    const auto found = scenario.drives.find(letter);
    if (line[2] == "disk") {
        DriveDescription drive;
        if (found != scenario.drives.end() || line.Size() != 4 || !ParseNumber(line[3], drive.disk, kMaxDiskNumber) ||
            !scenario.disks.count(drive.disk))
            return false;
        scenario.drives[letter] = drive;
        return true;
    }
    if (found == scenario.drives.end())
        return false;
    DriveDescription& drive = found->second;
    if (line.Size() == 3 && line[2] == "held")
        drive.held = true;
    else if (line.Size() == 3 && line[2] == "not-sd")
        drive.sd = false;
    else if (line.Size() == 4 && line[2] == "bios-unit") {
        std::uint8_t unit = 0;
        if (!ParseNumber(line[3], unit))
            return false;
        drive.biosUnit = unit;
    } else if (line.Size() == 4 && line[2] == "volume" && IsBracedGuid(Widen(line[3]))) {
        drive.volumeGuid = Widen(line[3]);
    } else if (line.Size() >= 4 && line[2] == "spans") {
        return ParseSpans(line, scenario, drive);
    } else
        return ParseDeviceTreeStatement(line, drive);
    return true;
}

// "windows-on L"
bool ParseWindowsOn(const ScenarioLine& line, Scenario& scenario, int) {
    return line.Size() == 2 && ParseLetter(line[1], scenario.windowsDrive);
}

bool ParseHubAnswers(const ScenarioLine& line, Scenario& scenario) {
    wchar_t letter = 0;
    if (line.Size() < 5 || line.Size() % 2 == 0 || !ParseLetter(line[2], letter))
        return false;
    const auto found = scenario.drives.find(letter);
    if (found == scenario.drives.end())
        return false;
    for (std::size_t i = 3; i < line.Size(); i += 2) {
        const HubAnswerName* answer = FindNamed(kHubAnswers, line[i]);
        std::uint32_t value = 0;
        if (!answer || !ParseNumber(line[i + 1], value, answer->max))
            return false;
        if (answer->field == &HubAnswers::bytesPerSector && !IsSectorSize(value))
            return false;
        found->second.hub.*answer->field = value;
    }
    return true;
}

bool ParseHub(const ScenarioLine& line, Scenario& scenario, int) {
    if (line.Size() < 3)
        return false;
    if (line[1] == "drive")
        return ParseHubAnswers(line, scenario);
    if (line[1] == "mask" && line.Size() == 3) {
        std::uint32_t mask = 0;
        if (!ParseNumber(line[2], mask))
            return false;
        scenario.mask = mask;
        return true;
    }
    DDCall call;
    if (line[1] == "missing" && line.Size() == 3 && FindDDCall(line[2], call)) {
        scenario.missingProcs.insert(line[2]);
        return true;
    }
    if (!FindDDCall(line[1], call))
        return false;
    if (call == DDCall::kInit && line[2] == "handle" && line.Size() == 4) {
        std::uint32_t handle = 0;
        if (!ParseNumber(line[3], handle))
            return false;
        scenario.initHandle = handle;
        return true;
    }
    if (line[2] != "results" || line.Size() < 4)
        return false;
    std::vector<DDResult> results;
    for (std::size_t i = 3; i < line.Size(); ++i) {
        std::uint32_t value = 0;
        if (!ParseNumber(line[i], value))
            return false;
        results.push_back({static_cast<std::int32_t>(value), line[i]});
    }
    scenario.results[call] = results;
    return true;
}

bool ParseLibrary(const ScenarioLine& line, Scenario& scenario, int) {
    if (line.Size() != 2 || line[1] != "missing")
        return false;
    scenario.libraryMissing = true;
    return true;
}

bool ParseUser(const ScenarioLine& line, Scenario& scenario, int) {
    if (line.Size() >= 3 && line[1] == "windows-folder") {
        scenario.userWindowsFolder = FilePath(line, 2);
        return !scenario.userWindowsFolder.empty();
    }
    if (line.Size() != 2 || (line[1] != "admin" && line[1] != "standard"))
        return false;
    scenario.user = line[1] == "admin" ? User::kAdmin : User::kStandard;
    return true;
}

bool ParseToken(const ScenarioLine& line, Scenario& scenario, int) {
    if (line.Size() != 2 || line[1] != "length-query-succeeds")
        return false;
    scenario.tokenLengthQuerySucceeds = true;
    return true;
}

bool ParseFail(const ScenarioLine& line, Scenario& scenario, int) {
    if (line.Size() < 2)
        return false;
    const RequestInfo* info = FindRequest(line[1]);
    if (!info)
        return false;
    FailRule rule;
    rule.request = info->request;
    std::size_t i = 2;
    for (const TargetName& t : kTargets)
        if (line.Is(i, t.name)) {
            if (t.target != Target::kAny && !(info->targets & TargetBit(t.target)))
                return false;
            rule.target = t.target;
            ++i;
            break;
        }
    // "after N" and "times M", each at most once, in any order; for SD commands "index I" too.
    bool after = false;
    for (; i + 1 < line.Size(); i += 2) {
        if (line[i] == "after" && !after && ParseNumber(line[i + 1], rule.after)) {
            after = true;
            continue;
        }
        std::uint8_t index = 0;
        if (line[i] == "index" && info->request == Request::kSdCommand && !rule.index &&
            ParseNumber(line[i + 1], index, kMaxSdCommandIndex)) {
            rule.index = index;
            continue;
        }
        std::uint32_t times = 0;
        if (line[i] != "times" || rule.times || !ParseNumber(line[i + 1], times) || times == 0)
            return false;
        rule.times = times;
    }
    if (i != line.Size())
        return false;
    scenario.failures.push_back(rule);
    return true;
}

bool ParseLog(const ScenarioLine& line, Scenario& scenario, int) {
    if (line.Size() < 2)
        return false;
    if (line.Size() == 2 && line[1] == "none") {
        scenario.keepCalls = false;
        return true;
    }
    scenario.logPath = FilePath(line, 1);
    return !scenario.logPath.empty();
}

using LineParser = bool (*)(const ScenarioLine& line, Scenario& scenario, int lineNumber);

struct Statement {
    const char* keyword;
    LineParser parse;
};

constexpr Statement kStatements[] = {
    {"system", ParseSystem}, {"disk", ParseDisk}, {"drive", ParseDrive}, {"hub", ParseHub},
    {"library", ParseLibrary}, {"fail", ParseFail}, {"log", ParseLog}, {"user", ParseUser},
    {"token", ParseToken}, {"windows-on", ParseWindowsOn},
};

bool ParseLine(const ScenarioLine& line, Scenario& scenario, int lineNumber) {
    for (const Statement& statement : kStatements)
        if (line[0] == statement.keyword)
            return statement.parse(line, scenario, lineNumber);
    return false;
}

} // namespace

int ParseScenario(const std::string& text, Scenario& scenario) {
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        const ScenarioLine line(raw);
        if (!line.Empty() && !ParseLine(line, scenario, number))
            return number;
    }
    return 0;
}
