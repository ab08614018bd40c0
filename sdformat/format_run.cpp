#include "format_run.h"

#include <sys/stat.h>

#include "device_run.h"
#include "format_plan.h"
#include "image_file.h"
#include "image_state.h"
#include "interruption.h"
#include "layout_report.h"
#include "sector.h"
#include "terminal_progress.h"
#include "write_image.h"

namespace {

void FormatLockedImage(const FormatOptions& options, ImageFile& file) {
    const FormatPlan plan = PlanFormat(options, ReadImageState(file));
    if (options.sectors)
        file.Resize(std::uint64_t(*options.sectors) * kSectorBytes);
    RunReport report{plan, options.full, {}};
    {
        TerminalProgress progress;
        report.serial = WriteImage(file, options, plan, &progress);
    }
    WriteReport(report, options.json);
}

void RunImageFormat(const FormatOptions& options) {
    if (options.dryRun) {
        const FormatPlan plan = PlanFormat(options, LookAtImage(options));
        WriteReport(RunReport{plan, options.full, {}}, options.json);
        return;
    }
    ImageFile file(options.imagePath,
                   options.sectors ? ImageAccess::kWriteOrCreate : ImageAccess::kWrite);
    try {
        FormatLockedImage(options, file);
    } catch (...) {
        if (file.Created())
            file.Remove();
        RethrowDescribingInterruption(options.imagePath, file.Created());
    }
}

} // namespace

void RunFormat(const FormatOptions& options) {
    struct stat st;
    if (::stat(options.imagePath.c_str(), &st) == 0 && S_ISBLK(st.st_mode))
        RunDeviceFormat(options, st.st_rdev);
    else
        RunImageFormat(options);
}
