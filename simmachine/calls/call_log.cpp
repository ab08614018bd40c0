#include "call_log.h"

std::string CallLog::Text() const {
    std::string text;
    for (const std::string& line : m_lines)
        text += line + '\n';
    return text;
}
