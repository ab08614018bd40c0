#include <gtest/gtest.h>

#include "card_geometry.h"

namespace {

TEST(CardGeometry, ClassesByCapacityIncludeTheirUpperBound) {
    struct Case {
        std::uint32_t user, protectedSectors;
        std::uint16_t heads, sectorsPerTrack;
    };
    const Case cases[] = {
        {1, 0, 2, 16},           {4096, 0, 2, 16},          {4097, 0, 2, 32},
        {32768, 0, 2, 32},       {32769, 0, 4, 32},         {65536, 0, 4, 32},
        {65537, 0, 8, 32},       {262144, 0, 8, 32},        {262145, 0, 16, 32},
        {524288, 0, 16, 32},     {524289, 0, 16, 63},       {1032192, 0, 16, 63},
        {1032193, 0, 32, 63},    {2064384, 0, 32, 63},      {2064385, 0, 64, 63},
        {4128768, 0, 64, 63},    {4128768, 1, 128, 63},     {8257536, 0, 128, 63},
        {8257537, 0, 255, 63},   {4194304, 0, 128, 63},
        // The protected area counts, in a 32-bit sum that may wrap to zero.
        {4100000, 40000, 128, 63}, {0xFFFFFFFFu, 1, 255, 63}, {0, 0, 255, 63},
    };
    for (const Case& c : cases) {
        const CardGeometry g = GeometryForCapacity(c.user, c.protectedSectors);
        EXPECT_EQ(g.heads, c.heads) << c.user << "+" << c.protectedSectors;
        EXPECT_EQ(g.sectorsPerTrack, c.sectorsPerTrack) << c.user << "+" << c.protectedSectors;
    }
}

TEST(CardGeometry, Fat32GeometrySwitchesAt1024Cylinders) {
    EXPECT_EQ(Fat32Geometry(4153345).heads, 128);
    EXPECT_EQ(Fat32Geometry(8257535).heads, 128);
    EXPECT_EQ(Fat32Geometry(8257536).heads, 255);
    EXPECT_EQ(Fat32Geometry(8257536).sectorsPerTrack, 63);
}

} // namespace
