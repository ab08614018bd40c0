#include "html_text.h"

#include <regex>

namespace {

constexpr auto kIgnoreCase = std::regex::icase | std::regex::ECMAScript;

// Every value of the named attributes (an alternation such as "href|src").
std::vector<std::string> AttributeValues(const std::string& html, const std::string& names) {
    static const std::string quoted = R"re(\s*=\s*(?:"([^"]*)"|'([^']*)'))re";
    const std::regex pattern("\\s(?:" + names + ")" + quoted, kIgnoreCase);
    std::vector<std::string> values;
    for (std::sregex_iterator it(html.begin(), html.end(), pattern), end; it != end; ++it)
        values.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    return values;
}

std::string DecodeReferences(const std::string& text) {
    static const std::regex reference("&(#[0-9]+|#x[0-9a-fA-F]+|[a-zA-Z]+);");
    static const std::pair<const char*, char> named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '},
    };
    // The program's messages are plain ASCII: any other character stands as a
    // marker that no message text contains.
    constexpr char kOther = '\x7F';
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it) {
        out.append(last, (*it)[0].first);
        last = (*it)[0].second;
        const std::string name = (*it)[1].str();
        char decoded = kOther;
        if (name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const unsigned long code = std::stoul(name.substr(hex ? 2 : 1), nullptr, hex ? 16 : 10);
            if (code < 0x80)
                decoded = static_cast<char>(code);
        }
        for (const auto& [entity, character] : named)
            if (name == entity)
                decoded = character;
        out += decoded;
    }
    out.append(last, text.cend());
    return out;
}

std::string FoldSpace(const std::string& text) {
    static const std::regex space("[ \\t\\r\\n\\f]+");
    static const std::regex edges("^ | $");
    return std::regex_replace(std::regex_replace(text, space, " "), edges, "");
}

} // namespace

std::string PageTitle(const std::string& html) {
    static const std::regex title("<title[^>]*>([^<]*)</title>", kIgnoreCase);
    std::smatch match;
    return std::regex_search(html, match, title) ? FoldSpace(DecodeReferences(match[1].str())) : std::string();
}

std::vector<std::string> LinkTargets(const std::string& html) {
    return AttributeValues(html, "href|src");
}

std::set<std::string> AnchorNames(const std::string& html) {
    std::set<std::string> names;
    for (const std::string& id : AttributeValues(html, "id"))
        names.insert(id);
    static const std::regex anchor("<a\\s[^>]*>", kIgnoreCase);
    for (std::sregex_iterator it(html.begin(), html.end(), anchor), end; it != end; ++it)
        for (const std::string& name : AttributeValues(it->str(), "name"))
            names.insert(name);
    return names;
}

std::string VisibleText(const std::string& html) {
    static const std::regex body("<body[^>]*>([\\s\\S]*)</body>", kIgnoreCase);
    static const std::regex lineBreak("<br\\s*/?>", kIgnoreCase);
    static const std::regex tag("<[^>]*>");
    static const std::regex blankAtBreak(" ?\n ?");
    std::smatch match;
    const std::string inner = std::regex_search(html, match, body) ? match[1].str() : html;
    // Folding comes before the line breaks go in, so that only <br> makes one.
    std::string text = std::regex_replace(inner, lineBreak, "\x01");
    text = FoldSpace(DecodeReferences(std::regex_replace(text, tag, " ")));
    for (char& c : text)
        if (c == '\x01')
            c = '\n';
    return std::regex_replace(text, blankAtBreak, "\n");
}

std::vector<SitemapEntry> SitemapEntries(const std::string& sitemap) {
    static const std::regex object("<object[^>]*type\\s*=\\s*\"text/sitemap\"[^>]*>([\\s\\S]*?)</object>", kIgnoreCase);
    static const std::regex param("<param\\s+name\\s*=\\s*\"([^\"]*)\"\\s+value\\s*=\\s*\"([^\"]*)\"", kIgnoreCase);
    std::vector<SitemapEntry> entries;
    for (std::sregex_iterator it(sitemap.begin(), sitemap.end(), object), end; it != end; ++it) {
        SitemapEntry entry;
        const std::string inner = (*it)[1].str();
        for (std::sregex_iterator p(inner.begin(), inner.end(), param); p != end; ++p) {
            const std::string key = (*p)[1].str();
            if (key == "Name" && entry.name.empty())
                entry.name = DecodeReferences((*p)[2].str());
            else if (key == "Local" && entry.local.empty())
                entry.local = DecodeReferences((*p)[2].str());
        }
        entries.push_back(entry);
    }
    return entries;
}
