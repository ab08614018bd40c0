#include <gtest/gtest.h>
#include "build_sd_format.h"
TEST(Smoke, Builds) {
    SDCardInfo card; card.totalSectors = 30000; card.heads = 4; card.sectorsPerTrack = 16; card.bytesPerSector = 512;
    BuildSDFormatFAT16 b(card);
    ASSERT_TRUE(b.Build());
    auto& l = b.GetLayout();
    EXPECT_EQ(l.fatBits, 12u); EXPECT_EQ(l.sectorsPerFat, 3u); EXPECT_EQ(l.systemArea, 39u); EXPECT_EQ(l.partitionStart, 57u); EXPECT_EQ(l.maxCluster, 935u);
}
