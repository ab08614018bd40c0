#include "volume_serial.h"

#include <ctime>
#include <random>

TimeSeededSerial::TimeSeededSerial(Clock clock) : m_clock(std::move(clock)) {}

std::uint32_t TimeSeededSerial::WallClockSeconds() {
    return static_cast<std::uint32_t>(std::time(nullptr));
}

std::uint32_t TimeSeededSerial::NextSerial() {
    std::mt19937 generator(m_clock());
    std::uint32_t serial = 0;
    for (int byte = 0; byte < 4; ++byte)
        serial |= (generator() & 0xFFu) << (8 * byte);
    return serial;
}
