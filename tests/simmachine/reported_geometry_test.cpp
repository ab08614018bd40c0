// The geometry the stand-in's cards report, class by class.
#include <gtest/gtest.h>

#include <cstdint>

#include "reported_geometry.h"

namespace {

constexpr std::uint64_t kSectorsPerMiB = 2048;

TEST(ReportedGeometry, EachClassHoldsUpToItsBoundInclusive) {
    struct Class {
        std::uint64_t upToMiB;
        std::uint32_t heads, sectorsPerTrack;
    };
    const Class classes[] = {
        {2, 2, 16},
        {16, 2, 32},
        {32, 4, 32},
        {128, 8, 32},
        {256, 16, 32},
        {504, 16, 63},
        {1008, 32, 63},
        {2016, 64, 63},
        {4032, 128, 63},
        {UINT64_MAX / kSectorsPerMiB, 255, 63}, // no bound
    };
    // The first and the last capacity of each class.
    std::uint64_t first = 1;
    for (const Class& c : classes) {
        const std::uint64_t last = c.upToMiB * kSectorsPerMiB;
        for (const std::uint64_t sectors : {first, last}) {
            SCOPED_TRACE(sectors);
            const TrackGeometry geometry = ReportedGeometry(sectors);
            EXPECT_EQ(geometry.heads, c.heads);
            EXPECT_EQ(geometry.sectorsPerTrack, c.sectorsPerTrack);
        }
        first = last + 1;
    }
}

} // namespace
