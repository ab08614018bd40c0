#pragma once

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// One counter printed in full after the table, with this many decimals.
struct SummaryFigure {
    std::string counter;
    int decimals;
};

// The console table, then each chosen counter of each row as an exact number,
// one a line, as the table rounds them.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter(OutputOptions options, std::vector<SummaryFigure> figures)
        : ConsoleReporter(options), m_figures(std::move(figures)) {}

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::vector<SummaryFigure> m_figures;
    std::vector<std::string> m_lines;
};
