#include "summary_reporter.h"

#include <iomanip>
#include <ostream>
#include <sstream>

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        for (const SummaryFigure& figure : m_figures) {
            const auto counter = run.counters.find(figure.counter);
            if (counter == run.counters.end())
                continue;
            std::ostringstream line;
            line << run.benchmark_name() << " " << figure.counter << " = " << std::fixed
                 << std::setprecision(figure.decimals) << counter->second.value;
            m_lines.push_back(line.str());
        }
    }
}

void SummaryReporter::Finalize() {
    ConsoleReporter::Finalize();
    if (m_lines.empty())
        return;
    std::ostream& out = GetOutputStream();
    out << "\n";
    for (const std::string& line : m_lines)
        out << line << "\n";
}
