#include "scenario_line.h"

#include <cctype>

namespace {

// Where the comment starts: a '#' that begins a word. Within a word it is
// text, as in the device IDs that stand "#" for "\\".
std::size_t CommentStart(const std::string& text) {
    for (std::size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 1))
        if (at == 0 || std::isspace(static_cast<unsigned char>(text[at - 1])))
            return at;
    return std::string::npos;
}

} // namespace

ScenarioLine::ScenarioLine(const std::string& text) : m_text(text.substr(0, CommentStart(text))) {
    std::size_t at = 0;
    while (true) {
        while (at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[at])))
            ++at;
        if (at == m_text.size())
            break;
        const std::size_t start = at;
        while (at < m_text.size() && !std::isspace(static_cast<unsigned char>(m_text[at])))
            ++at;
        m_words.push_back(m_text.substr(start, at - start));
        m_offsets.push_back(start);
    }
}

std::string ScenarioLine::From(std::size_t index) const {
    if (index >= Size())
        return {};
    std::string rest = m_text.substr(m_offsets[index]);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back())))
        rest.pop_back();
    return rest;
}

bool ParseNumber(const std::string& word, std::uint64_t max, std::uint64_t& value) {
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const std::size_t start = hex ? 2 : 0;
    const std::uint64_t base = hex ? 16 : 10;
    if (word.size() == start)
        return false;
    std::uint64_t result = 0;
    for (std::size_t i = start; i < word.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        std::uint64_t digit;
        if (std::isdigit(c))
            digit = c - '0';
        else if (hex && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        else
            return false;
        if (digit > max || result > (max - digit) / base)
            return false;
        result = result * base + digit;
    }
    value = result;
    return true;
}

bool ParseHexBytes(const std::string& word, std::vector<std::uint8_t>& bytes) {
    if (word.empty() || word.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < word.size(); i += 2) {
        std::uint8_t value = 0;
        if (!ParseNumber("0x" + word.substr(i, 2), value))
            return false;
        bytes.push_back(value);
    }
    return true;
}
