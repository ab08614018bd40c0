#pragma once

#include <cstdint>
#include <optional>
#include <ostream>

#include "format_plan.h"

// What one run did, for the output.
struct RunReport {
    const FormatPlan& plan;
    bool full;
    // Unset on a dry run, when nothing was written.
    std::optional<std::uint32_t> serial;
};

// The layout as one JSON object on one line.
void PrintJson(std::ostream& out, const RunReport& report);

// A few lines for a person: file system, cluster size, partition, what was written.
void PrintSummary(std::ostream& out, const RunReport& report);
