#include "chm_tables.h"

#include <cstdint>
#include <stdexcept>

#include "chm_archive.h"

namespace {

std::string Require(const ChmArchive& chm, const std::string& path) {
    std::optional<std::string> content = chm.Read(path);
    if (!content)
        throw std::runtime_error("the compiled help file has no " + path);
    return *content;
}

std::uint32_t Little(const std::string& data, std::size_t offset, std::size_t bytes) {
    if (offset > data.size() || data.size() - offset < bytes)
        throw std::runtime_error("a table of the compiled help file ends early");
    std::uint32_t value = 0;
    for (std::size_t i = bytes; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(data[offset + i]);
    return value;
}

// A zero-terminated string at an offset (the whole rest when it has no zero).
std::string StringAt(const std::string& data, std::size_t offset) {
    if (offset >= data.size())
        throw std::runtime_error("a string offset of the compiled help file points past its table");
    const std::size_t end = data.find('\0', offset);
    return data.substr(offset, end == std::string::npos ? std::string::npos : end - offset);
}

} // namespace

ChmSystem ReadChmSystem(const ChmArchive& chm) {
    // A version word, then records of a 16-bit code, a 16-bit length and the data.
    enum : std::uint32_t { kContents = 0, kIndex = 1, kDefaultTopic = 2, kTitle = 3 };
    const std::string system = Require(chm, "/#SYSTEM");
    ChmSystem result;
    for (std::size_t at = 4; at < system.size();) {
        const std::uint32_t code = Little(system, at, 2);
        const std::uint32_t length = Little(system, at + 2, 2);
        const std::string data = system.substr(at + 4, length);
        if (data.size() != length)
            throw std::runtime_error("a record of /#SYSTEM ends early");
        const std::string text = data.substr(0, data.find('\0'));
        switch (code) {
        case kContents: result.contentsFile = text; break;
        case kIndex: result.indexFile = text; break;
        case kDefaultTopic: result.defaultTopic = text; break;
        case kTitle: result.title = text; break;
        default: break;
        }
        at += 4 + length;
    }
    return result;
}

std::map<std::string, std::string> ReadTopicTitles(const ChmArchive& chm) {
    constexpr std::uint32_t kNoTitle = 0xFFFFFFFF;
    constexpr std::size_t kTopicEntry = 16;     // TOC offset, title offset, URL table offset, flags
    constexpr std::size_t kUrlTableName = 8;    // in a URL table entry: the offset into #URLSTR
    constexpr std::size_t kUrlStringName = 8;   // in #URLSTR: the file name after two offsets
    const std::string topics = Require(chm, "/#TOPICS");
    const std::string strings = Require(chm, "/#STRINGS");
    const std::string urlTable = Require(chm, "/#URLTBL");
    const std::string urlStrings = Require(chm, "/#URLSTR");

    std::map<std::string, std::string> titles;
    for (std::size_t at = 0; at + kTopicEntry <= topics.size(); at += kTopicEntry) {
        const std::uint32_t title = Little(topics, at + 4, 4);
        const std::uint32_t url = Little(topics, at + 8, 4);
        const std::uint32_t name = Little(urlTable, url + kUrlTableName, 4);
        const std::string file = StringAt(urlStrings, name + kUrlStringName);
        titles.emplace(file, title == kNoTitle ? std::string() : StringAt(strings, title));
    }
    return titles;
}
