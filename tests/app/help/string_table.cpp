#include "string_table.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// A resource-script string literal's body: backslash escapes and "" for a quote.
std::string Unescape(const std::string& body) {
    std::string text;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '"' && i + 1 < body.size() && body[i + 1] == '"') {
            text += '"';
            ++i;
        } else if (c == '\\' && i + 1 < body.size()) {
            const char escaped = body[++i];
            text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace

std::map<int, std::string> ReadStringTable(const std::string& scriptPath, const std::string& headerPath) {
    std::map<std::string, int> ids;
    const std::string header = ReadFile(headerPath);
    static const std::regex define(R"(#define\s+(\w+)\s+(\d+))");
    for (std::sregex_iterator it(header.begin(), header.end(), define), end; it != end; ++it)
        ids[(*it)[1].str()] = std::stoi((*it)[2].str());

    std::map<int, std::string> table;
    // The language's string table: the block after STRINGTABLE, between BEGIN and END.
    const std::string file = ReadFile(scriptPath);
    static const std::regex block(R"((?:^|\n)STRINGTABLE\s*\n\s*BEGIN\s*\n([\s\S]*?)\nEND\b)");
    std::smatch found;
    if (!std::regex_search(file, found, block))
        throw std::runtime_error(scriptPath + " holds no string table");
    const std::string script = found[1].str();
    static const std::regex entry(R"re((?:^|\n)\s*(\w+)\s*,?\s*"((?:[^"\\]|\\.|"")*)")re");
    for (std::sregex_iterator it(script.begin(), script.end(), entry), end; it != end; ++it) {
        const std::string name = (*it)[1].str();
        const auto id = ids.find(name);
        if (id == ids.end())
            throw std::runtime_error(headerPath + " gives no id for " + name);
        table[id->second] = Unescape((*it)[2].str());
    }
    return table;
}
