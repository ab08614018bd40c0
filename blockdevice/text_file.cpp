#include "text_file.h"

#include <fstream>

namespace {

constexpr const char* kBlanks = " \t\r";

std::string Trimmed(const std::string& line) {
    const std::size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
}

} // namespace

std::optional<std::string> ReadFirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!file || (!std::getline(file, line) && !file.eof()))
        return std::nullopt;
    return Trimmed(line);
}

std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    if (file.bad())
        return std::nullopt;
    return lines;
}
