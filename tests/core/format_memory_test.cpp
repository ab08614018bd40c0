// The heap a format run holds at its most, whatever the card's size: every
// allocation of this program is counted, so the figure is exact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "format_drive.h"
#include "test_cards.h"

namespace {

std::size_t g_liveBytes = 0;
std::size_t g_peakBytes = 0;

// Each block carries its size in front of it, so that a release knows it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    g_liveBytes += size;
    if (g_liveBytes > g_peakBytes)
        g_peakBytes = g_liveBytes;
    return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) noexcept {
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - kHeader;
    g_liveBytes -= *static_cast<std::size_t*>(block);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Release(pointer); }

namespace {

// A card that takes every write and keeps nothing.
class DiscardingDrive : public SDDrive {
public:
    explicit DiscardingDrive(const SDCardInfo& card) : SDDrive(5) {
        m_cardInfo = card;
        m_pCardInfo = &m_cardInfo;
    }
    int IsNotReady() override { return 0; }
    int Lock() override { return 0; }
    void Unlock() override {}
    void ReadSectors(void*, std::uint32_t, std::uint32_t) override {}
    void WriteSectors(const void*, std::uint32_t, std::uint32_t count) override { m_nWritten += count; }

    std::uint64_t m_nWritten = 0;
};

// What a format run holds besides the drive: its layout, a few rendered
// sectors and three chunks of 32 KiB.
constexpr std::size_t kMostHeldBytes = 256 * 1024;

TEST(FormatMemory, FlatInTheCardsSize) {
    struct Case {
        std::uint32_t sectors;
        bool full;
        SdxcFileSystem sdxc;
    };
    // 64 MiB to the most sectors a partition table addresses: the largest
    // FAT32 system area is about 527 MiB; exFAT from the first SDXC card to
    // the largest, whose system area is about 130 MiB.
    constexpr SdxcFileSystem kFat32 = SdxcFileSystem::kFat32;
    constexpr SdxcFileSystem kExFat = SdxcFileSystem::kExFat;
    const Case cases[] = {{131072, false, kFat32},     {131072, true, kFat32},       {3862528, false, kFat32},
                          {3862528, true, kFat32},     {66945024, false, kFat32},    {0xFFFFFFFFu, false, kFat32},
                          {66946048, false, kExFat},   {1073742848, false, kExFat},  {4294705152u, false, kExFat}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sectors << (c.full ? " full" : " quick")
                                        << (c.sdxc == kExFat ? " exFAT" : ""));
        DiscardingDrive drive(MakeCard(c.sectors, 0, 255, 63));
        FixedSerial serial(1);
        const std::size_t before = g_liveBytes;
        g_peakBytes = before;
        FormatDrive(drive, c.full, nullptr, &serial, c.sdxc);
        EXPECT_LE(g_peakBytes - before, kMostHeldBytes);
        EXPECT_EQ(g_liveBytes, before);
        EXPECT_GT(drive.m_nWritten, 0u);
    }
}

} // namespace
