#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "progress_throttle.h"

namespace {

constexpr std::uint32_t kSteps = 300;
constexpr std::uint32_t kIntervalMs = 50;

struct Shown {
    std::uint32_t position, ms;
};

// A run's positions, one chunk of 64 sectors apart up to the end, offered
// to the throttle as a clock that starts at startMs takes msPer1000Chunks
// for every thousand chunks.
std::vector<Shown> RunThrough(std::uint32_t end, std::uint64_t msPer1000Chunks, std::uint32_t startMs = 1000) {
    ProgressThrottle throttle(kSteps, kIntervalMs);
    throttle.Start(end);
    std::vector<Shown> shown;
    std::uint64_t chunk = 0;
    const auto now = [&] { return static_cast<std::uint32_t>(startMs + chunk * msPer1000Chunks / 1000); };
    for (std::uint64_t p = 0; p < end; p += 64, ++chunk)
        if (throttle.Passes(static_cast<std::uint32_t>(p), now()))
            shown.push_back({static_cast<std::uint32_t>(p), now()});
    if (throttle.Passes(end, now()))
        shown.push_back({end, now()});
    return shown;
}

// What a bar gets: 0 first and the end last, and between them positions a
// visible step and the interval apart.
TEST(ProgressThrottle, ShowsTheEndsAndVisibleStepsNoMoreOftenThanTheInterval) {
    struct Case {
        std::uint32_t end;
        std::uint64_t msPer1000Chunks;
        std::size_t fewest, most;
    };
    const Case cases[] = {
        {3862528, 0, 2, 2},                        // time stands still: the first and the last only
        {3862528, 100, 115, 122},                  // 6 s, a pixel each 20 ms: one each 50 ms
        {3862528, 1000000, kSteps, kSteps + 2},    // a slow card: one a pixel
        {640, 1000000, 11, 11},                    // fewer chunks than pixels: every one moves the bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.end << " at " << c.msPer1000Chunks << " ms a thousand chunks");
        const std::vector<Shown> shown = RunThrough(c.end, c.msPer1000Chunks);
        ASSERT_GE(shown.size(), c.fewest);
        EXPECT_LE(shown.size(), c.most);
        EXPECT_EQ(shown.front().position, 0u);
        EXPECT_EQ(shown.back().position, c.end);
        for (std::size_t i = 1; i + 1 < shown.size(); ++i) {
            ASSERT_GE(shown[i].position - shown[i - 1].position, c.end / kSteps) << i;
            ASSERT_GE(shown[i].ms - shown[i - 1].ms, kIntervalMs) << i;
        }
    }
}

TEST(ProgressThrottle, AClockThatWrapsKeepsTheInterval) {
    const std::vector<Shown> wrapped = RunThrough(3862528, 100, 0xFFFFFFFFu - 3000);
    const std::vector<Shown> plain = RunThrough(3862528, 100);
    ASSERT_EQ(wrapped.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(wrapped[i].position, plain[i].position) << i;
}

TEST(ProgressThrottle, ANewRangeShowsItsFirstPositionAgain) {
    ProgressThrottle throttle(kSteps, kIntervalMs);
    throttle.Start(640);
    EXPECT_TRUE(throttle.Passes(0, 5));
    EXPECT_FALSE(throttle.Passes(1, 5));
    throttle.Start(30000);
    EXPECT_TRUE(throttle.Passes(0, 5));
    EXPECT_FALSE(throttle.Passes(64, 5));
    EXPECT_TRUE(throttle.Passes(30000, 5));
}

// Near the largest card a step past the last position shown is past 2^32.
TEST(ProgressThrottle, StepsNearTheLargestCard) {
    ProgressThrottle throttle(kSteps, kIntervalMs);
    throttle.Start(0xFFFFFFFFu);
    EXPECT_TRUE(throttle.Passes(0, 0));
    EXPECT_TRUE(throttle.Passes(0xFFFFFF00u, 1000));
    EXPECT_FALSE(throttle.Passes(0xFFFFFF40u, 2000));
    EXPECT_TRUE(throttle.Passes(0xFFFFFFFFu, 2000));
}

} // namespace
