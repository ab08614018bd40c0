#pragma once

#include <cstdint>
#include <string>

// Thrown in place of a write once a stop signal has arrived.
class Interrupted {
public:
    Interrupted(int signal, std::uint32_t sector) : m_nSignal(signal), m_nSector(sector) {}

    int Signal() const { return m_nSignal; }
    // The first sector of the write that was not made; the format writes
    // from sector 0 upwards, so every sector before it is written.
    std::uint32_t Sector() const { return m_nSector; }

private:
    int m_nSignal;
    std::uint32_t m_nSector;
};

// What a stopped run left: where it stopped and, unless removed tells that
// it took away the image it had created, that the rest is as it was.
std::string DescribeInterruption(const Interrupted& stop, bool removed);

// Rethrows the exception being handled; an Interrupted becomes a CliError
// with the message for path and the exit code of its signal.
[[noreturn]] void RethrowDescribingInterruption(const std::string& path, bool removed);
