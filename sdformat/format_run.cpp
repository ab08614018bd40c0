#include "format_run.h"

#include <sstream>

#include "format_plan.h"
#include "image_file.h"
#include "image_state.h"
#include "layout_report.h"
#include "sector.h"
#include "standard_output.h"
#include "terminal_progress.h"
#include "write_image.h"

namespace {

void PrintReport(const FormatOptions& options, const RunReport& report) {
    std::ostringstream text;
    if (options.json)
        PrintJson(text, report);
    else
        PrintSummary(text, report);
    WriteStandardOutput(text.str());
}

void FormatLockedImage(const FormatOptions& options, ImageFile& file) {
    const FormatPlan plan = PlanFormat(options, ReadImageState(file));
    if (options.sectors)
        file.Resize(std::uint64_t(*options.sectors) * kSectorBytes);
    RunReport report{plan, options.full, {}};
    {
        TerminalProgress progress;
        report.serial = WriteImage(file, options, plan, &progress);
    }
    PrintReport(options, report);
}

} // namespace

void RunFormat(const FormatOptions& options) {
    if (options.dryRun) {
        const FormatPlan plan = PlanFormat(options, LookAtImage(options));
        PrintReport(options, RunReport{plan, options.full, {}});
        return;
    }
    ImageFile file(options.imagePath,
                   options.sectors ? ImageAccess::kWriteOrCreate : ImageAccess::kWrite);
    try {
        FormatLockedImage(options, file);
    } catch (...) {
        if (file.Created())
            file.Remove();
        throw;
    }
}
