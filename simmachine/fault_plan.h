#pragma once

#include <vector>

#include "scenario.h"

// The failures a scenario asked for, each with its own count of the calls it has seen.
class FaultPlan {
public:
    FaultPlan() = default;
    explicit FaultPlan(const std::vector<FailRule>& rules);

    // One rule more, counting from now.
    void Add(const FailRule& rule) { m_rules.push_back({rule, 0}); }

    // Counts one call of the request on the target; true if it is to fail.
    bool Fails(Request request, Target target = Target::kAny);

private:
    struct Counted {
        FailRule rule;
        std::uint32_t seen = 0;
    };
    std::vector<Counted> m_rules;
};
