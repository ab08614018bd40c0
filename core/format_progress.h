#pragma once

#include <cstdint>

// Receives a format run's progress: a range once, then positions as sector
// numbers before each chunk and at the end of each phase.
class FormatProgress {
public:
    virtual ~FormatProgress() = default;
    virtual void SetRange(std::uint32_t upper) = 0;
    virtual void SetPos(std::uint32_t position) = 0;
};
