#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Gives the content of a file of the help by its path ("/overview.htm"), or
// none when the help has no such file.
using HelpFileReader = std::function<std::optional<std::string>(const std::string& path)>;

// The links among `targets`, written in the file at the path `from`, that lead
// nowhere: to a file the help does not hold, outside its root, or to an anchor
// (#name) that the target page lacks. Each comes with the reason. Links with a
// scheme (http:, mailto:, ...) lead out of the help and are not followed.
std::vector<std::string> BrokenLinks(const std::string& from, const std::vector<std::string>& targets,
                                     const HelpFileReader& read);
