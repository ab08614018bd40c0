#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "scenario.h"
#include "sd_registers.h"

// The card in a disk as its SD commands meet it: the registers its
// description gives, and the data areas of the security commands, which keep
// what commands wrote while the scenario changes around them.
class SdCard {
public:
    // What an area holds until a scenario or a command says otherwise: the pattern
    // seeded with its read command's index.
    static AreaFill DefaultFill(CardData area);

    // Takes a description for a disk that reports that many sectors. An area
    // whose fill the description changes starts afresh from the new fill.
    void Configure(const CardDescription& card, std::uint64_t reportedSectors);

    const CsdBytes& Csd() const { return m_csd; }
    const SdStatusBytes& SdStatus() const { return m_sdStatus; }
    bool AnswersScr() const { return m_answersScr; }
    const ScrBytes& Scr() const { return m_scr; }

    // An area's first `bytes` bytes: what was last written or given, then its pattern.
    void Read(CardData area, std::uint8_t* out, std::size_t bytes);
    // The written bytes replace what the area held.
    void Write(CardData area, const std::uint8_t* in, std::size_t bytes);

private:
    struct Area {
        AreaFill fill;
        std::vector<std::uint8_t> held;
    };

    Area& AreaOf(CardData area);

    CsdBytes m_csd{};
    SdStatusBytes m_sdStatus{};
    bool m_answersScr = true;
    ScrBytes m_scr{};
    std::map<CardData, Area> m_areas;
};
