// sdformat: formats an SD card image file with the format core.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli_error.h"
#include "command_line.h"
#include "error_text.h"
#include "format_plan.h"
#include "format_run.h"
#include "layout_report.h"

namespace {

// Every failure is one line on stderr, whatever a file name holds.
int ReportFailure(const std::string& message, int exitCode) {
    std::string line = message;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    std::cerr << "sdformat: " << line << '\n';
    return exitCode;
}

int Run(const FormatOptions& options) {
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    const FormatPlan plan = PlanFormat(options);
    RunReport report{plan, options.full, {}};
    if (!options.dryRun)
        report.serial = RunFormat(options, plan);
    if (options.json)
        PrintJson(std::cout, report);
    else
        PrintSummary(std::cout, report);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string image;
    try {
        const FormatOptions options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        image = options.imagePath;
        return Run(options);
    } catch (const CliError& error) {
        return ReportFailure(error.what(), error.ExitCode());
    } catch (const ErrorObject& error) {
        return ReportFailure(image + ": " + DescribeError(error), 1);
    } catch (const std::exception& error) {
        return ReportFailure(error.what(), 1);
    }
}
