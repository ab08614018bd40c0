#pragma once

#include <string>
#include <vector>

// One line per call the machine served, in order.
class CallLog {
public:
    void Add(std::string line) {
        if (m_keep)
            m_lines.push_back(std::move(line));
    }
    // A failing call's line ends with " -> fail".
    void Add(std::string line, bool succeeded) { Add(succeeded ? std::move(line) : line + " -> fail"); }
    void Clear() { m_lines.clear(); }
    // Whether calls are logged from now on.
    void Keep(bool keep) { m_keep = keep; }
    // Every line followed by '\n'.
    std::string Text() const;

private:
    std::vector<std::string> m_lines;
    bool m_keep = true;
};
