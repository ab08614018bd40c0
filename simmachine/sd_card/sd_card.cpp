#include "sd_card.h"

#include <algorithm>

#include "sd_command.h"

AreaFill SdCard::DefaultFill(CardData area) {
    AreaFill fill;
    fill.seed = AreaReadIndex(area);
    return fill;
}

void SdCard::Configure(const CardDescription& card, std::uint64_t reportedSectors) {
    const CsdFields csd = card.csd.value_or(DefaultCsd(reportedSectors));
    m_csd = EncodeCsd(csd, card.structure);
    m_sdStatus = EncodeSdStatus(card.protectedArea);
    m_answersScr = card.scr;
    m_scr = EncodeScr(csd.structure == 1);
    for (const auto& [area, fill] : card.fills) {
        const auto found = m_areas.find(area);
        if (found == m_areas.end() || !(found->second.fill == fill))
            m_areas[area] = Area{fill, fill.bytes};
    }
}

SdCard::Area& SdCard::AreaOf(CardData area) {
    const auto found = m_areas.find(area);
    if (found != m_areas.end())
        return found->second;
    return m_areas[area] = Area{DefaultFill(area), {}};
}

void SdCard::Read(CardData area, std::uint8_t* out, std::size_t bytes) {
    const Area& from = AreaOf(area);
    const std::size_t held = std::min(bytes, from.held.size());
    std::copy_n(from.held.begin(), held, out);
    for (std::size_t i = held; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>(from.fill.seed + i);
}

void SdCard::Write(CardData area, const std::uint8_t* in, std::size_t bytes) {
    AreaOf(area).held.assign(in, in + bytes);
}
