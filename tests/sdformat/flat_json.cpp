#include "flat_json.h"

#include <cctype>
#include <initializer_list>
#include <stdexcept>

namespace {

// Reads a string without escapes at text[pos] == '"'; pos ends after it.
bool ReadString(const std::string& text, std::size_t& pos, std::string& value) {
    if (pos >= text.size() || text[pos] != '"')
        return false;
    const std::size_t close = text.find('"', pos + 1);
    if (close == std::string::npos)
        return false;
    value = text.substr(pos + 1, close - pos - 1);
    if (value.find('\\') != std::string::npos)
        return false;
    pos = close + 1;
    return true;
}

// Reads true or false at pos and returns which; null for anything else.
const char* ReadBool(const std::string& text, std::size_t& pos) {
    for (const char* word : {"true", "false"}) {
        const std::string w = word;
        if (text.compare(pos, w.size(), w) == 0) {
            pos += w.size();
            return word;
        }
    }
    return nullptr;
}

} // namespace

bool FlatJson::Parse(const std::string& text) {
    m_values.clear();
    std::size_t pos = 0;
    if (pos >= text.size() || text[pos++] != '{')
        return false;
    while (pos < text.size() && text[pos] != '}') {
        if (!m_values.empty() && text[pos++] != ',')
            return false;
        std::string key;
        if (!ReadString(text, pos, key) || pos >= text.size() || text[pos++] != ':' ||
            m_values.count(key))
            return false;
        Value value;
        if (pos < text.size() && text[pos] == '"') {
            value.kind = Kind::kText;
            if (!ReadString(text, pos, value.text))
                return false;
        } else if (const char* word = ReadBool(text, pos)) {
            value.kind = Kind::kBool;
            value.text = word;
        } else {
            value.kind = Kind::kNumber;
            while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
                value.text += text[pos++];
            if (value.text.empty())
                return false;
        }
        m_values.emplace(key, value);
    }
    if (pos >= text.size())
        return false;
    for (++pos; pos < text.size(); ++pos)
        if (!std::isspace(static_cast<unsigned char>(text[pos])))
            return false;
    return true;
}

const FlatJson::Value& FlatJson::Get(const std::string& key, Kind kind) const {
    const Value& value = m_values.at(key);
    if (value.kind != kind)
        throw std::invalid_argument("JSON value of another kind for " + key);
    return value;
}

std::uint64_t FlatJson::Number(const std::string& key) const {
    return std::stoull(Get(key, Kind::kNumber).text);
}

std::string FlatJson::Text(const std::string& key) const {
    return Get(key, Kind::kText).text;
}

bool FlatJson::Bool(const std::string& key) const {
    return Get(key, Kind::kBool).text == "true";
}
