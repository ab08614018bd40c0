#pragma once

#include <cstdint>
#include <functional>

// Where a boot record's volume serial number comes from.
class VolumeSerialSource {
public:
    virtual ~VolumeSerialSource() = default;
    virtual std::uint32_t NextSerial() = 0;
};

// A generator seeded with the time in whole seconds each time a serial is
// drawn; four successive values give one byte each, least significant first.
class TimeSeededSerial : public VolumeSerialSource {
public:
    using Clock = std::function<std::uint32_t()>;
    explicit TimeSeededSerial(Clock clock = WallClockSeconds);
    std::uint32_t NextSerial() override;

    static std::uint32_t WallClockSeconds();

private:
    Clock m_clock;
};

// The same serial every time, for reproducible images.
class FixedSerial : public VolumeSerialSource {
public:
    explicit FixedSerial(std::uint32_t serial) : m_serial(serial) {}
    std::uint32_t NextSerial() override { return m_serial; }

private:
    std::uint32_t m_serial;
};
