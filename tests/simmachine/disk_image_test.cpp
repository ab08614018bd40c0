// Where the machine keeps its disks: sparse memory, image files, saved images.
#include <windows.h>
#include <psapi.h>

#include "sim_fixture.h"
#include "temp_folder.h"
#include "whole_file.h"

namespace {

class DiskImageTest : public SimTest {
protected:
    // The memory committed to the process (Wine reports no private bytes).
    static std::uint64_t CommittedBytes() {
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof counters;
        EXPECT_TRUE(::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters));
        EXPECT_NE(counters.PagefileUsage, 0u);
        return counters.PagefileUsage;
    }
};

TEST_F(DiskImageTest, TheLargestCardCostsOnlyWhatIsWritten) {
    const std::uint64_t before = CommittedBytes();
    m_sim.Load("disk 1 sectors 4294967295\ndrive E disk 1\n");
    const UniqueHandle disk = Open(L"\\\\.\\PhysicalDrive1");
    EXPECT_EQ(DiskSize(disk.Get()), 4294967295ull * 512);

    // Both ends and the middle, past every 32-bit byte offset.
    const std::uint64_t offsets[] = {0, 0xFFFFFFFEull * 512, 0x80000000ull * 512};
    for (const std::uint64_t offset : offsets) {
        const std::vector<std::uint8_t> data = Pattern(512, static_cast<std::uint8_t>(offset >> 20));
        std::vector<std::uint8_t> back(512);
        ASSERT_EQ(WriteAt(disk.Get(), offset, data), NO_ERROR);
        ASSERT_EQ(ReadAt(disk.Get(), offset, back), NO_ERROR);
        EXPECT_EQ(back, data);
    }
    std::vector<std::uint8_t> unwritten(64 * 512, 0xEE);
    ASSERT_EQ(m_sim.ReadDisk(1, 0x40000000, 64, unwritten.data()), 0);
    EXPECT_EQ(unwritten, std::vector<std::uint8_t>(64 * 512, 0));
    EXPECT_LT(CommittedBytes() - before, 8u << 20);
}

TEST_F(DiskImageTest, ADiskMayReportMoreThanItHolds) {
    m_sim.Load("disk 1 sectors 4294967295\ndisk 1 reports 4294968296\ndrive E disk 1\n");
    const UniqueHandle disk = Open(L"\\\\.\\PhysicalDrive1");
    EXPECT_EQ(DiskSize(disk.Get()), 4294968296ull * 512);
    LONG high = 0;
    const DWORD low = ::SetFilePointer(disk.Get(), 0, &high, FILE_END);
    ASSERT_NE(low, INVALID_SET_FILE_POINTER);
    EXPECT_EQ((std::uint64_t(DWORD(high)) << 32) | low, 4294968296ull * 512);

    // Transfers reach what it holds and no further.
    const std::vector<std::uint8_t> data = Pattern(512, 9);
    std::vector<std::uint8_t> back(512);
    ASSERT_EQ(WriteAt(disk.Get(), 4294967294ull * 512, data), NO_ERROR);
    ASSERT_EQ(ReadAt(disk.Get(), 4294967294ull * 512, back), NO_ERROR);
    EXPECT_EQ(back, data);
    EXPECT_EQ(WriteAt(disk.Get(), 4294967295ull * 512, data), DWORD(ERROR_SECTOR_NOT_FOUND));
    EXPECT_EQ(ReadAt(disk.Get(), 4294967295ull * 512, back), DWORD(ERROR_SECTOR_NOT_FOUND));
}

TEST_F(DiskImageTest, AnImageFileBacksTheDisk) {
    TempFolder folder;
    const std::wstring image = folder.File(L"card.img");
    const std::vector<std::uint8_t> original = Pattern(64 * 512, 1);
    ASSERT_TRUE(WriteWhole(image, original));
    m_sim.Load("disk 1 file " + folder.FileText(L"card.img") + "\ndrive E disk 1\n");

    const UniqueHandle disk = Open(L"\\\\.\\PhysicalDrive1");
    EXPECT_EQ(DiskSize(disk.Get()), 64u * 512);
    std::vector<std::uint8_t> sector(512);
    ASSERT_EQ(ReadAt(disk.Get(), 3 * 512, sector), NO_ERROR);
    EXPECT_EQ(sector, std::vector<std::uint8_t>(original.begin() + 3 * 512, original.begin() + 4 * 512));

    // Written through to the file at once.
    const std::vector<std::uint8_t> written = Pattern(512, 200);
    ASSERT_EQ(WriteAt(disk.Get(), 63 * 512, written), NO_ERROR);
    std::vector<std::uint8_t> expected = original;
    std::copy(written.begin(), written.end(), expected.begin() + 63 * 512);
    EXPECT_EQ(ReadWhole(image), expected);
    // Nothing else may write to the image while the machine owns it.
    EXPECT_NE(m_sim.SaveDisk(1, folder.FileText(L"card.img")), 0);
    EXPECT_EQ(ReadWhole(image), expected);
}

TEST_F(DiskImageTest, ImageFilesMustBeWholeSectors) {
    TempFolder folder;
    for (const std::size_t size : {std::size_t(0), std::size_t(1000)}) {
        ASSERT_TRUE(WriteWhole(folder.File(L"odd.img"), std::vector<std::uint8_t>(size)));
        EXPECT_EQ(m_sim.TryLoad("system nt 5 1 2600\ndisk 1 file " + folder.FileText(L"odd.img")), 2) << size;
    }
}

TEST_F(DiskImageTest, SavedImagesHoldTheWholeDisk) {
    TempFolder folder;
    m_sim.Load("disk 1 sectors 1000\n");
    const std::vector<std::uint8_t> first = Pattern(512, 1), late = Pattern(3 * 512, 2);
    ASSERT_EQ(m_sim.WriteDisk(1, 0, 1, first.data()), 0);
    ASSERT_EQ(m_sim.WriteDisk(1, 700, 3, late.data()), 0);
    const std::string saved = folder.FileText(L"saved.img");
    // Saving twice replaces the file.
    ASSERT_EQ(m_sim.SaveDisk(1, saved), 0);
    ASSERT_EQ(m_sim.SaveDisk(1, saved), 0);

    std::vector<std::uint8_t> expected(1000 * 512);
    std::copy(first.begin(), first.end(), expected.begin());
    std::copy(late.begin(), late.end(), expected.begin() + 700 * 512);
    EXPECT_EQ(ReadWhole(folder.File(L"saved.img")), expected);

    EXPECT_EQ(m_sim.SaveDisk(2, saved), ERROR_FILE_NOT_FOUND);
    // Never a device, whatever the name.
    for (const char* device : {"\\\\.\\PhysicalDrive0", "Z:\\dev\\null", "/dev/null", "\\\\?\\GLOBALROOT\\Device\\Null"})
        EXPECT_NE(m_sim.SaveDisk(1, device), 0) << device;
}

} // namespace
