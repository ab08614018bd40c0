#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "scenario.h"

// The failures a scenario asked for, each with its own count of the calls it has seen.
class FaultPlan {
public:
    FaultPlan() = default;
    explicit FaultPlan(const std::vector<FailRule>& rules);

    // One rule more, counting from now.
    void Add(const FailRule& rule) { m_rules.push_back({rule, 0}); }

    // Counts one call of the request on the target (an SD command with its
    // index); true if it is to fail.
    bool Fails(Request request, Target target = Target::kAny, std::optional<std::uint32_t> index = std::nullopt);

private:
    struct Counted {
        FailRule rule;
        std::uint32_t seen = 0;
    };
    std::vector<Counted> m_rules;
};
