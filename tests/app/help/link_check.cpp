#include "link_check.h"

#include <regex>

#include "html_text.h"

namespace {

// The path that a relative file reference in the file at `from` names;
// none when ".." climbs above the root.
std::optional<std::string> Resolve(const std::string& from, const std::string& reference) {
    std::vector<std::string> segments;
    const std::string joined = reference[0] == '/' ? reference : from.substr(0, from.rfind('/') + 1) + reference;
    std::size_t start = 1;
    while (start <= joined.size()) {
        std::size_t slash = joined.find('/', start);
        if (slash == std::string::npos)
            slash = joined.size();
        const std::string segment = joined.substr(start, slash - start);
        if (segment == "..") {
            if (segments.empty())
                return std::nullopt;
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string path;
    for (const std::string& segment : segments)
        path += "/" + segment;
    return path;
}

} // namespace

std::vector<std::string> BrokenLinks(const std::string& from, const std::vector<std::string>& targets,
                                     const HelpFileReader& read) {
    static const std::regex scheme("^[A-Za-z][A-Za-z0-9+.-]*:");
    std::vector<std::string> broken;
    for (const std::string& target : targets) {
        if (std::regex_search(target, scheme))
            continue;
        const std::size_t hash = target.find('#');
        const std::string file = target.substr(0, hash);
        const std::string anchor = hash == std::string::npos ? std::string() : target.substr(hash + 1);
        const std::optional<std::string> path = file.empty() ? from : Resolve(from, file);
        const std::string link = from + ": " + target;
        if (!path) {
            broken.push_back(link + " leaves the help file");
            continue;
        }
        const std::optional<std::string> content = read(*path);
        if (!content)
            broken.push_back(link + " leads to " + *path + ", which the help file does not hold");
        else if (!anchor.empty() && AnchorNames(*content).count(anchor) == 0)
            broken.push_back(link + " leads to an anchor that " + *path + " does not have");
    }
    return broken;
}
