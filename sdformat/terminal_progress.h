#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "format_progress.h"

// Shows a format run's percentage on stderr, only when stderr is a terminal
// and at most a few times a second; the line is ended when the object goes.
class TerminalProgress : public FormatProgress {
public:
    TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;
    ~TerminalProgress() override;

    void SetRange(std::uint32_t upper) override;
    void SetPos(std::uint32_t position) override;

private:
    using Clock = std::chrono::steady_clock;

    bool m_bTerminal;
    bool m_bShown = false;
    std::uint32_t m_nUpper = 0;
    int m_nLastPercent = -1;
    Clock::time_point m_lastShown;
};
