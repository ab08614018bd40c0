#pragma once

#include <cstdint>

// Picks which of a format run's positions a progress display shows, so that
// showing them costs no more than the screen can show, however fast the
// card: the first position after a range and the range's end always; between
// them a position only once it has moved a visible step (the range divided
// by the display's steps, its width in pixels for a bar) from the last one
// shown and the interval has passed since.
class ProgressThrottle {
public:
    ProgressThrottle(std::uint32_t visibleSteps, std::uint32_t intervalMs);

    // A new range from 0 to upper; the next position is the first.
    void Start(std::uint32_t upper);
    // True when the position is to be shown now; nowMs counts milliseconds
    // from any origin and may wrap.
    bool Passes(std::uint32_t position, std::uint32_t nowMs);

private:
    std::uint32_t m_nVisibleSteps;
    std::uint32_t m_nIntervalMs;
    std::uint32_t m_nUpper = 0;
    std::uint32_t m_nStep = 1;
    bool m_bShown = false;
    std::uint32_t m_nLastShown = 0;
    std::uint32_t m_nLastShownMs = 0;
};
