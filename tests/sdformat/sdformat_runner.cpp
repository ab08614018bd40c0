#include "sdformat_runner.h"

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

bool IsOneLine(const std::string& text) {
    return text.size() > 1 && text.back() == '\n' && text.find('\n') == text.size() - 1;
}
