#pragma once

#include <stdexcept>
#include <string>

// A failure that ends the run with a one-line message on stderr.
class CliError : public std::runtime_error {
public:
    CliError(int exitCode, const std::string& message) : std::runtime_error(message), m_nExitCode(exitCode) {}

    // Bad options exit with 2, a run stopped by a signal with 128 plus its
    // number, everything else with 1.
    int ExitCode() const { return m_nExitCode; }

private:
    int m_nExitCode;
};

inline CliError UsageError(const std::string& message) {
    return CliError(2, message);
}

inline CliError Failure(const std::string& message) {
    return CliError(1, message);
}

// The shells' convention for a program that ended on a signal.
inline CliError StoppedBySignal(int signal, const std::string& message) {
    constexpr int kSignalExitBase = 128;
    return CliError(kSignalExitBase + signal, message);
}
