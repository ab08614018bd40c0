#include "hub_script.h"

#include <algorithm>

DDResult HubScript::Next(DDCall call) {
    const auto found = m_results.find(call);
    if (found == m_results.end() || found->second.empty())
        return {};
    std::size_t& used = m_used[call];
    const std::vector<DDResult>& sequence = found->second;
    return sequence[std::min(used++, sequence.size() - 1)];
}

void HubScript::Update(const std::map<DDCall, std::vector<DDResult>>& results) {
    for (const auto& [call, sequence] : results) {
        const auto found = m_results.find(call);
        if (found != m_results.end() && found->second == sequence)
            continue;
        m_results[call] = sequence;
        m_used.erase(call);
    }
}

wchar_t HubScript::LetterOf(std::uint32_t handle) const {
    const auto found = m_issued.find(handle);
    if (found != m_issued.end())
        return found->second;
    if (handle > kDDHandleBase && handle <= kDDHandleBase + 26)
        return static_cast<wchar_t>(L'A' + (handle - kDDHandleBase - 1));
    return 0;
}
