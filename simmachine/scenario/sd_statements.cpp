#include "sd_statements.h"

#include <set>

#include "sd_card.h"
#include "sd_command.h"

namespace {

struct AreaName {
    const char* name;
    CardData area;
};

constexpr AreaName kAreas[] = {
    {"secure", CardData::kSecure},       {"mkb", CardData::kMkb},           {"mid", CardData::kMid},
    {"challenge", CardData::kChallenge}, {"response", CardData::kResponse},
};

// A CSD field a statement may give, with its largest value in version 1.0
// and 2.0; 0 where the version has no such field.
struct CsdField {
    const char* name;
    std::uint32_t CsdFields::*member;
    std::uint32_t max[2];
    bool required[2];
};

constexpr CsdField kCsdFields[] = {
    {"c-size", &CsdFields::cSize, {0xFFF, 0x3FFFFF}, {true, true}},
    {"c-size-mult", &CsdFields::cSizeMult, {7, 0}, {true, false}},
    {"read-bl-len", &CsdFields::readBlLen, {15, 0}, {true, false}},
    {"sector-size", &CsdFields::sectorSize, {127, 127}, {false, false}},
};

constexpr std::uint32_t kFirstReservedStructure = 2;
constexpr std::uint32_t kLastReservedStructure = 3;

// "disk N csd structure 2|3"
bool ParseReservedStructure(const ScenarioLine& line, CardDescription& card) {
    std::uint8_t structure = 0;
    if (line.Size() != 5 || !ParseNumber(line[4], structure, kLastReservedStructure) ||
        structure < kFirstReservedStructure)
        return false;
    card.structure = structure;
    return true;
}

// "disk N csd 1.0|2.0 FIELD VALUE...", each field once, in any order.
bool ParseCsd(const ScenarioLine& line, CardDescription& card) {
    if (line.Is(3, "structure"))
        return ParseReservedStructure(line, card);
    CsdFields csd;
    if (line.Is(3, "2.0"))
        csd.structure = 1;
    else if (!line.Is(3, "1.0"))
        return false;
    if (line.Size() % 2 != 0)
        return false;
    std::set<const CsdField*> given;
    for (std::size_t i = 4; i < line.Size(); i += 2) {
        const CsdField* field = FindNamed(kCsdFields, line[i]);
        if (!field || field->max[csd.structure] == 0 || !given.insert(field).second ||
            !ParseNumber(line[i + 1], csd.*field->member, field->max[csd.structure]))
            return false;
    }
    for (const CsdField& field : kCsdFields)
        if (field.required[csd.structure] && !given.count(&field))
            return false;
    card.csd = csd;
    card.structure.reset();
    return true;
}

// "disk N sd-data AREA pattern SEED | bytes HEX"
bool ParseAreaFill(const ScenarioLine& line, CardDescription& card) {
    if (line.Size() != 6)
        return false;
    const AreaName* area = FindNamed(kAreas, line[3]);
    if (!area)
        return false;
    AreaFill fill = card.fills.count(area->area) ? card.fills[area->area] : SdCard::DefaultFill(area->area);
    if (line[4] == "pattern") {
        fill.bytes.clear();
        if (!ParseNumber(line[5], fill.seed))
            return false;
    } else if (line[4] != "bytes" || !ParseHexBytes(line[5], fill.bytes)) {
        return false;
    }
    card.fills[area->area] = fill;
    return true;
}

// "disk N sd-answer-header INDEX data-size BYTES | direction read|write"
bool ParseAnswerHeader(const ScenarioLine& line, DiskDescription& disk) {
    std::uint8_t index = 0;
    std::uint32_t bytes = 0;
    if (line.Size() != 6 || !ParseNumber(line[3], index))
        return false;
    const bool dataSize = line[4] == "data-size" && ParseNumber(line[5], bytes);
    const bool direction = line[4] == "direction" && (line[5] == "read" || line[5] == "write");
    if (!dataSize && !direction)
        return false;
    AnswerHeader& header = disk.answerHeaders[index];
    if (dataSize)
        header.dataBytes = bytes;
    else
        header.direction = line[5] == "read" ? kSdRead : kSdWrite;
    return true;
}

} // namespace

bool ParseSdStatement(const ScenarioLine& line, DiskDescription& disk) {
    if (line.Is(2, "csd"))
        return ParseCsd(line, disk.card);
    if (line.Is(2, "scr") && line.Is(3, "none") && line.Size() == 4) {
        disk.card.scr = false;
        return true;
    }
    if (line.Is(2, "sd-status") && line.Is(3, "protected-area") && line.Size() == 5)
        return ParseNumber(line[4], disk.card.protectedArea);
    if (line.Is(2, "sd-data"))
        return ParseAreaFill(line, disk.card);
    if (line.Is(2, "sd-answer-header"))
        return ParseAnswerHeader(line, disk);
    return false;
}
