#include "progress_throttle.h"

ProgressThrottle::ProgressThrottle(std::uint32_t visibleSteps, std::uint32_t intervalMs)
    : m_nVisibleSteps(visibleSteps > 0 ? visibleSteps : 1), m_nIntervalMs(intervalMs) {}

void ProgressThrottle::Start(std::uint32_t upper) {
    m_nUpper = upper;
    m_nStep = upper / m_nVisibleSteps > 0 ? upper / m_nVisibleSteps : 1;
    m_bShown = false;
}

bool ProgressThrottle::Passes(std::uint32_t position, std::uint32_t nowMs) {
    const bool moved = position > m_nLastShown && position - m_nLastShown >= m_nStep;
    const bool due = !m_bShown || position >= m_nUpper || (moved && nowMs - m_nLastShownMs >= m_nIntervalMs);
    if (!due)
        return false;
    m_bShown = true;
    m_nLastShown = position;
    m_nLastShownMs = nowMs;
    return true;
}
