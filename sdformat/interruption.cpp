#include "interruption.h"

#include <csignal>

#include "cli_error.h"

namespace {

struct SignalName {
    int signal;
    const char* name;
};

constexpr SignalName kSignalNames[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}};

std::string NameOf(int signal) {
    for (const SignalName& entry : kSignalNames)
        if (entry.signal == signal)
            return entry.name;
    return "signal " + std::to_string(signal);
}

} // namespace

std::string DescribeInterruption(const Interrupted& stop, bool removed) {
    const std::string sector = std::to_string(stop.Sector());
    const std::string stopped = "stopped by " + NameOf(stop.Signal());
    if (removed)
        return stopped + " before sector " + sector + " was written; the image it created is removed";
    if (stop.Sector() == 0)
        return stopped + " before its first write; nothing was written";
    return stopped + " before sector " + sector + " was written; left as far as it got: sectors 0 to " +
           std::to_string(stop.Sector() - 1) + " are written and the rest is as it was, so it needs a new format";
}

void RethrowDescribingInterruption(const std::string& path, bool removed) {
    try {
        throw;
    } catch (const Interrupted& stop) {
        throw StoppedBySignal(stop.Signal(), path + ": " + DescribeInterruption(stop, removed));
    }
}
