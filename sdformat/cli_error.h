#pragma once

#include <stdexcept>
#include <string>

// A failure that ends the run with a one-line message on stderr.
class CliError : public std::runtime_error {
public:
    enum Kind { kUsage, kFailure };

    CliError(Kind kind, const std::string& message) : std::runtime_error(message), m_kind(kind) {}

    // Bad options exit with 2, everything else with 1.
    int ExitCode() const { return m_kind == kUsage ? 2 : 1; }

private:
    Kind m_kind;
};

inline CliError UsageError(const std::string& message) {
    return CliError(CliError::kUsage, message);
}

inline CliError Failure(const std::string& message) {
    return CliError(CliError::kFailure, message);
}
