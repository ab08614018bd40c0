#include "terminal_progress.h"

#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds kMinInterval(250);

} // namespace

TerminalProgress::TerminalProgress() : m_bTerminal(::isatty(STDERR_FILENO) == 1) {}

TerminalProgress::~TerminalProgress() {
    if (m_bShown)
        std::fputc('\n', stderr);
}

void TerminalProgress::SetRange(std::uint32_t upper) {
    m_nUpper = upper;
}

void TerminalProgress::SetPos(std::uint32_t position) {
    if (!m_bTerminal || m_nUpper == 0)
        return;
    const int percent = static_cast<int>(std::uint64_t(position) * 100 / m_nUpper);
    const Clock::time_point now = Clock::now();
    // The end is always shown, so that the last line reads 100%.
    const bool due = !m_bShown || now - m_lastShown >= kMinInterval || position >= m_nUpper;
    if (percent == m_nLastPercent || !due)
        return;
    std::fprintf(stderr, "\rformatting: %3d%%", percent);
    std::fflush(stderr);
    m_bShown = true;
    m_nLastPercent = percent;
    m_lastShown = now;
}
