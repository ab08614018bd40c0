// sdformat: formats an SD card image file or a card in a reader with the format core.
#include <csignal>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli_error.h"
#include "command_line.h"
#include "error_text.h"
#include "format_run.h"
#include "standard_output.h"
#include "stop_signals.h"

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

} // namespace

int main(int argc, char** argv) {
    // A write past the file-size limit or into a closed pipe then fails with
    // a reason that is reported, instead of ending the process unannounced.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    CatchStopSignals();
    std::string image;
    try {
        const FormatOptions options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        image = options.imagePath;
        if (options.help)
            WriteStandardOutput(UsageText());
        else
            RunFormat(options);
        return 0;
    } catch (const CliError& error) {
        return ReportFailure(error.what(), error.ExitCode());
    } catch (const ErrorObject& error) {
        return ReportFailure(image + ": " + DescribeError(error), 1);
    } catch (const std::exception& error) {
        return ReportFailure(error.what(), 1);
    }
}
