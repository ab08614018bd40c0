#include "fault_plan.h"

FaultPlan::FaultPlan(const std::vector<FailRule>& rules) {
    for (const FailRule& rule : rules)
        Add(rule);
}

bool FaultPlan::Fails(Request request, Target target, std::optional<std::uint32_t> index) {
    bool fails = false;
    for (Counted& counted : m_rules) {
        const FailRule& rule = counted.rule;
        if (rule.request != request || (rule.target != Target::kAny && rule.target != target) ||
            (rule.index && index != rule.index))
            continue;
        const std::uint64_t call = counted.seen++;
        if (call >= rule.after && (!rule.times || call < std::uint64_t(rule.after) + *rule.times))
            fails = true;
    }
    return fails;
}
