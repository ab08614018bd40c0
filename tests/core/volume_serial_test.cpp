#include <gtest/gtest.h>

#include <random>

#include "volume_serial.h"

namespace {

TEST(VolumeSerial, FourDrawsOfAGeneratorSeededWithTheTime) {
    std::uint32_t seconds = 1766050000;
    TimeSeededSerial serial([&] { return seconds; });
    std::mt19937 reference(seconds);
    std::uint32_t expected = 0;
    for (int i = 0; i < 4; ++i)
        expected |= (reference() & 0xFF) << (8 * i);
    EXPECT_EQ(serial.NextSerial(), expected);
    // Seeded anew for every boot record: the same second gives the same serial.
    EXPECT_EQ(serial.NextSerial(), expected);
    seconds += 1;
    EXPECT_NE(serial.NextSerial(), expected);
}

TEST(VolumeSerial, WallClockIsTheCurrentTime) {
    const std::uint32_t before = static_cast<std::uint32_t>(std::time(nullptr));
    const std::uint32_t now = TimeSeededSerial::WallClockSeconds();
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 5);
}

} // namespace
