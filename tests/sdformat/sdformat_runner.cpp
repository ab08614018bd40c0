#include "sdformat_runner.h"

#include <stdexcept>

#include "temp_folder.h"

namespace {

std::vector<std::string> SdformatCommand(const std::vector<std::string>& args) {
    std::vector<std::string> argv{SDFORMAT_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

} // namespace

ChildProcess StartSdformat(const std::vector<std::string>& args, int errFd, int outFd) {
    return ChildProcess(SdformatCommand(args), errFd, outFd);
}

ProcessResult RunSdformat(const std::vector<std::string>& args, int errFd, int outFd) {
    return StartSdformat(args, errFd, outFd).Wait();
}

std::vector<std::string> WithPath(const std::vector<std::string>& args, const std::string& placeholder,
                                  const std::string& path) {
    std::vector<std::string> out;
    for (const std::string& arg : args)
        out.push_back(arg == placeholder ? path : arg);
    return out;
}

FlatJson DryRunLayout(std::uint32_t sectors) {
    const TempFolder dir;
    const ProcessResult run =
        RunSdformat({"--dry-run", "--json", "--sectors", std::to_string(sectors), dir.File("card.img")});
    FlatJson json;
    if (run.exitCode != 0 || !json.Parse(run.out))
        throw std::runtime_error("dry run of " + std::to_string(sectors) + " sectors failed: " + run.err + run.out);
    return json;
}

bool IsOneLine(const std::string& text) {
    return text.size() > 1 && text.back() == '\n' && text.find('\n') == text.size() - 1;
}
