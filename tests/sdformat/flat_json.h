#pragma once

#include <cstdint>
#include <map>
#include <string>

// One JSON object whose values are unsigned numbers, strings without escapes
// or booleans, as sdformat --json prints it.
class FlatJson {
public:
    // False unless the whole text is one such object, with nothing after it but blanks.
    bool Parse(const std::string& text);

    bool Has(const std::string& key) const { return m_values.count(key) != 0; }
    // Throw std::out_of_range for a missing key, std::invalid_argument for a value of another kind.
    std::uint64_t Number(const std::string& key) const;
    std::string Text(const std::string& key) const;
    bool Bool(const std::string& key) const;

private:
    enum class Kind { kNumber, kText, kBool };
    struct Value {
        Kind kind;
        std::string text;
    };
    const Value& Get(const std::string& key, Kind kind) const;

    std::map<std::string, Value> m_values;
};
