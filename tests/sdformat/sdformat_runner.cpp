#include "sdformat_runner.h"

ProcessResult RunSdformat(const std::vector<std::string>& args, int errFd, int outFd) {
    std::vector<std::string> argv{SDFORMAT_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, errFd, outFd);
}

bool IsOneLine(const std::string& text) {
    return text.size() > 1 && text.back() == '\n' && text.find('\n') == text.size() - 1;
}
