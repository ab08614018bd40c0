#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// One scenario line split into words, the comment removed.
class ScenarioLine {
public:
    explicit ScenarioLine(const std::string& text);

    std::size_t Size() const { return m_words.size(); }
    bool Empty() const { return m_words.empty(); }
    const std::string& operator[](std::size_t index) const { return m_words[index]; }
    // The line from word `index` to its end, spaces inside kept: for paths.
    std::string From(std::size_t index) const;
    bool Is(std::size_t index, const char* word) const { return index < Size() && m_words[index] == word; }

private:
    std::string m_text;
    std::vector<std::string> m_words;
    std::vector<std::size_t> m_offsets;
};

// Decimal or 0x hex, whole word, at most `max`.
bool ParseNumber(const std::string& word, std::uint64_t max, std::uint64_t& value);

template <typename T>
bool ParseNumber(const std::string& word, T& value, std::uint64_t max = std::numeric_limits<T>::max()) {
    std::uint64_t parsed = 0;
    if (!ParseNumber(word, max, parsed))
        return false;
    value = static_cast<T>(parsed);
    return true;
}

// Hex digit pairs, as many as the word has; false for an empty word or one that is not whole pairs.
bool ParseHexBytes(const std::string& word, std::vector<std::uint8_t>& bytes);

// The entry of a table of named entries whose `name` is the word; null for none.
template <typename Entry, std::size_t Count>
const Entry* FindNamed(const Entry (&table)[Count], const std::string& word) {
    for (const Entry& entry : table)
        if (word == entry.name)
            return &entry;
    return nullptr;
}
