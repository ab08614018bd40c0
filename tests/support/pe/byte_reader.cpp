#include "byte_reader.h"

#include <stdexcept>

std::uint32_t ByteReader::Get(std::uint64_t offset, unsigned size) const {
    if (offset > m_bytes.size() || m_bytes.size() - offset < size)
        throw std::runtime_error("read past the end of the data");
    std::uint32_t v = 0;
    for (unsigned i = 0; i < size; ++i)
        v |= std::uint32_t(m_bytes[offset + i]) << (8 * i);
    return v;
}

std::vector<std::uint8_t> ByteReader::Bytes(std::uint64_t offset, std::uint64_t size) const {
    if (offset > m_bytes.size() || m_bytes.size() - offset < size)
        throw std::runtime_error("read past the end of the data");
    return std::vector<std::uint8_t>(m_bytes.begin() + offset, m_bytes.begin() + offset + size);
}

std::string ByteReader::Text(std::uint64_t offset) const {
    std::string text;
    for (;; ++offset) {
        const char c = static_cast<char>(U8(offset));
        if (c == '\0')
            return text;
        text.push_back(c);
    }
}

namespace {

void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

} // namespace

std::string ByteReader::Utf16(std::uint64_t offset, std::uint64_t count) const {
    std::string text;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint32_t unit = U16(offset + 2 * i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count) {
            const std::uint32_t low = U16(offset + 2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(text, unit);
    }
    return text;
}

std::string ByteReader::Utf16Z(std::uint64_t offset, std::uint64_t& end) const {
    std::uint64_t count = 0;
    while (U16(offset + 2 * count) != 0)
        ++count;
    end = offset + 2 * (count + 1);
    return Utf16(offset, count);
}
