#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "build_sd_format.h"
#include "system_area_stream.h"
#include "test_cards.h"

namespace {

// Cards on both sides of every size class and FAT type border, the cards
// whose layouts take a special path, and a spread of sizes between them.
std::vector<SDCardInfo> SweepCards() {
    std::vector<SDCardInfo> cards;
    for (std::uint32_t total : {80u, 16384u, 16385u, 30000u, 32736u, 65600u, 130816u, 130830u, 130850u, 130879u,
                                131072u, 131073u, 385184u, 524288u, 524289u, 2097152u, 2097153u, 3862528u,
                                4153344u})
        cards.push_back(MakeCard(total, 0, 16, 32));
    for (std::uint32_t total = 97; total < 4153344u; total += 9973)
        cards.push_back(MakeCard(total, 0, 4, 16));
    cards.push_back(MakeCard(3862528, 40000));
    cards.push_back(MakeCard(4153344, 100000)); // the protected area lifts it past the last capacity row
    for (std::uint32_t total : {4153345u, 4218239u, 4218240u, 7744512u, 8257535u, 8257536u, 15523840u, 16458751u,
                                16458752u, 31116288u, 66945024u, 0xFFFFFFFFu})
        cards.push_back(MakeCard(total, 0, 255, 63));
    return cards;
}

// Sector counts whose boundaries fall inside the rendered runs, and the
// format run's own.
constexpr std::uint32_t kChunkings[] = {64, 5};

TEST(SystemAreaStream, HandsOutTheWholeAreaRenderersBytes) {
    for (const SDCardInfo& card : SweepCards()) {
        SCOPED_TRACE(card.totalSectors);
        FixedSerial serial(0x89ABCDEF);
        const std::unique_ptr<BuildSDFormat> builder = CreateSDFormatBuilder(card, &serial);
        ASSERT_TRUE(builder->Build());
        const std::uint32_t n = builder->GetLayout().ImageSectors();
        ASSERT_EQ(builder->GetImageSize(), std::size_t(n) * 512);
        for (std::uint32_t chunk : kChunkings) {
            SystemAreaStream stream(*builder, chunk);
            for (std::uint32_t p = 0; p < n; p += chunk) {
                const std::uint32_t count = std::min(chunk, n - p);
                ASSERT_EQ(std::memcmp(stream.Sectors(p, count), builder->GetImage() + std::size_t(p) * 512,
                                      std::size_t(count) * 512),
                          0)
                    << "chunk of " << chunk << " at " << p;
            }
        }
    }
}

} // namespace
