#include "device_writes.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// The rights that let a handle change a device's data.
constexpr unsigned long kWriteRights = GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED | FILE_WRITE_DATA;

// The requests that change a volume or disk, or keep others off it.
const char* const kChangingRequests[] = {"FSCTL_LOCK_VOLUME", "FSCTL_DISMOUNT_VOLUME", "IOCTL_DISK_UPDATE_PROPERTIES"};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

bool StartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

// The machine's own volume name of a drive: \\?\Volume{ca4d5e00-0000-4000-8000-0000000000XX}, XX its letter's code.
std::string OwnVolumeName(char letter) {
    char name[64];
    std::snprintf(name, sizeof name, "\\\\?\\Volume{ca4d5e00-0000-4000-8000-0000000000%02x}", unsigned(letter));
    return name;
}

bool SameName(const std::string& left, const std::string& right) {
    return _stricmp(left.c_str(), right.c_str()) == 0;
}

// Whether a device as the log names it, or as a path opens it, is one of those given.
bool IsGiven(const std::string& device, const std::string& letters, const std::vector<unsigned>& disks) {
    for (const char letter : letters) {
        const std::string drive(1, letter);
        if (SameName(device, "volume:" + drive) || SameName(device, "\\\\.\\" + drive + ":") ||
            SameName(device, OwnVolumeName(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))))))
            return true;
    }
    for (const unsigned disk : disks) {
        const std::string number = std::to_string(disk);
        if (SameName(device, "disk:" + number) || SameName(device, "\\\\.\\PhysicalDrive" + number))
            return true;
    }
    return false;
}

bool Writes(const std::vector<std::string>& words) {
    const std::string& call = words[0];
    if (call == "CreateFileW" || call == "CreateFileA") {
        for (const std::string& word : words)
            if (StartsWith(word, "access="))
                return (std::strtoul(word.c_str() + 7, nullptr, 16) & kWriteRights) != 0;
        return false;
    }
    if (call == "WriteFile")
        return true;
    if (call == "DeviceIoControl" && words.size() >= 3)
        return std::find(std::begin(kChangingRequests), std::end(kChangingRequests), words[2]) !=
               std::end(kChangingRequests);
    if (call == "SDCommand")
        return std::find(words.begin(), words.end(), "dir=2") != words.end();
    return false;
}

} // namespace

std::vector<std::string> WritesReaching(const std::vector<std::string>& log, const std::string& letters,
                                        const std::vector<unsigned>& disks) {
    std::vector<std::string> found;
    for (const std::string& line : log) {
        const std::vector<std::string> words = Words(line);
        if (words.size() >= 2 && Writes(words) && IsGiven(words[1], letters, disks))
            found.push_back(line);
    }
    return found;
}
