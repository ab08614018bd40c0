#pragma once

#include <map>
#include <string>

// The string table of a resource script as the program loads it: each text by
// its id, escapes resolved ("\n" a line break). The names in the script get
// their ids from the header that defines them. Throws std::runtime_error when
// a file cannot be read or a name has no id.
std::map<int, std::string> ReadStringTable(const std::string& scriptPath, const std::string& headerPath);
