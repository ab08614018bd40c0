#pragma once

#include <cstdint>
#include <map>

#include "scenario.h"

// The DD results a scenario scripted, consumed call by call, and the DD
// handles the stand-in gave out.
class HubScript {
public:
    HubScript() = default;
    explicit HubScript(const std::map<DDCall, std::vector<DDResult>>& results) : m_results(results) {}

    // The call's next scripted result; the last one sticks, none means 0.
    DDResult Next(DDCall call);
    // Takes the scripts of a changed scenario: a call whose script changed starts it afresh.
    void Update(const std::map<DDCall, std::vector<DDResult>>& results);

    void Issue(std::uint32_t handle, wchar_t letter) { m_issued[handle] = letter; }
    // The drive letter a DD handle stands for: one given out, or the default
    // 0x100 + drive number; 0 for neither.
    wchar_t LetterOf(std::uint32_t handle) const;

private:
    std::map<DDCall, std::vector<DDResult>> m_results;
    std::map<DDCall, std::size_t> m_used;
    std::map<std::uint32_t, wchar_t> m_issued;
};

constexpr std::uint32_t kDDHandleBase = 0x100;
