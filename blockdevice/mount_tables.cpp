#include "mount_tables.h"

#include <optional>
#include <sstream>

#include "device_error.h"
#include "text_file.h"

namespace {

// mountinfo and swaps write a blank, tab, line end or backslash in a name
// as a backslash and three octal digits.
struct Escape {
    const char* code;
    char character;
};

constexpr Escape kEscapes[] = {{"\\040", ' '}, {"\\011", '\t'}, {"\\012", '\n'}, {"\\134", '\\'}};
constexpr std::size_t kEscapeLength = 4;

std::string Unescaped(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size();) {
        const Escape* found = nullptr;
        for (const Escape& escape : kEscapes)
            if (field.compare(i, kEscapeLength, escape.code) == 0)
                found = &escape;
        text += found ? found->character : field[i];
        i += found ? kEscapeLength : 1;
    }
    return text;
}

std::vector<std::string> Table(const std::string& path) {
    const std::optional<std::vector<std::string>> lines = ReadLines(path);
    if (!lines)
        throw DeviceError("cannot read " + path + ", which tells what is mounted and in use");
    return *lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string field; in >> field;)
        fields.push_back(field);
    return fields;
}

// ID, parent ID, major:minor, root, mount point, options, optional fields
// up to a lone "-", then the file system type and the source.
constexpr std::size_t kMountDeviceField = 2;
constexpr std::size_t kMountPointField = 4;
constexpr std::size_t kFirstOptionalField = 6;

std::optional<MountEntry> ParseMount(const std::string& line) {
    const std::vector<std::string> fields = Fields(line);
    std::size_t separator = kFirstOptionalField;
    while (separator < fields.size() && fields[separator] != "-")
        ++separator;
    if (separator + 2 >= fields.size())
        return std::nullopt;
    return MountEntry{fields[kMountDeviceField], Unescaped(fields[kMountPointField]),
                      Unescaped(fields[separator + 2])};
}

} // namespace

std::vector<MountEntry> ReadMounts(const SystemRoots& roots) {
    std::vector<MountEntry> mounts;
    for (const std::string& line : Table(roots.proc + "/self/mountinfo"))
        if (const std::optional<MountEntry> mount = ParseMount(line))
            mounts.push_back(*mount);
    return mounts;
}

std::vector<std::string> ReadSwaps(const SystemRoots& roots) {
    const std::vector<std::string> lines = Table(roots.proc + "/swaps");
    std::vector<std::string> swaps;
    // The first line names the columns.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = Fields(lines[i]);
        if (!fields.empty())
            swaps.push_back(Unescaped(fields.front()));
    }
    return swaps;
}
