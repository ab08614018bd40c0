// A test's hold on a disk's writes: the write that waits, its release, its
// limit, and what lets it go besides.
#include <functional>
#include <stdexcept>
#include <thread>

#include "dd_functions.h"
#include "sim_fixture.h"

namespace {

const char kCard[] = "disk 1 sectors 30000\ndrive E disk 1\n";
constexpr DWORD kLimitMs = 60000;

class WriteHoldTest : public SimTest {
protected:
    // Writes `count` sectors from sector 0 on, through the physical drive or the device manager.
    using Writer = std::function<bool(int count)>;

    Writer ThroughDisk() {
        return [this](int count) {
            const UniqueHandle disk = Open(L"\\\\.\\PhysicalDrive1");
            bool written = disk.IsValid();
            for (int i = 0; i < count && written; ++i)
                written = WriteAt(disk.Get(), 512u * i, Pattern(512, 1)) == NO_ERROR;
            return written;
        };
    }
    Writer ThroughHub() {
        return [this](int count) {
            const auto init = HubFunction<DDInitFn>("DDInit");
            const auto writePT = HubFunction<DDTransferFn>("DDWritePT");
            std::uint32_t handle = 0;
            bool written = init && writePT && init(&handle, 5) == 0;
            std::vector<std::uint8_t> sector = Pattern(512, 2);
            for (int i = 0; i < count && written; ++i)
                written = writePT(sector.data(), 1, static_cast<std::uint32_t>(i), handle) == 0;
            return written;
        };
    }

    std::vector<std::string> HoldLines() { return m_sim.Calls("HoldWrite"); }
};

TEST_F(WriteHoldTest, TheWriteAfterTheCountWaitsForItsRelease) {
    const std::pair<const char*, Writer> writers[] = {{"WriteFile", ThroughDisk()}, {"DDWritePT", ThroughHub()}};
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        m_sim.Load(std::string(kCard) + "disk 1 hold-after-writes 1");
        const UniqueHandle finished(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ASSERT_TRUE(finished.IsValid());
        bool written = false;
        std::thread writer([&] {
            written = write(3);
            ::SetEvent(finished.Get());
        });
        ASSERT_EQ(m_sim.Control("wait-held 1 60000"), "held");
        // Held: one write done, the second waiting, the writer not through.
        EXPECT_EQ(::WaitForSingleObject(finished.Get(), 0), DWORD(WAIT_TIMEOUT));
        EXPECT_EQ(m_sim.Calls(name).size(), 1u);
        EXPECT_EQ(m_sim.Log().back(), "HoldWrite disk:1 after=1");

        m_sim.Control("release 1");
        writer.join();
        EXPECT_TRUE(written);
        EXPECT_EQ(m_sim.Calls(name).size(), 3u);
        const std::vector<std::string> holds = {"HoldWrite disk:1 after=1", "HoldWrite disk:1 released"};
        EXPECT_EQ(HoldLines(), holds);
        // Once only: the hold is spent.
        EXPECT_TRUE(write(2));
        EXPECT_EQ(HoldLines(), holds);
    }
}

TEST_F(WriteHoldTest, AHeldWriteGivesUpAfterItsLimit) {
    m_sim.Load(std::string(kCard) + "disk 1 hold-after-writes 0 for 20");
    EXPECT_TRUE(ThroughDisk()(1));
    const std::vector<std::string> expected = {
        "CreateFileW \\\\.\\PhysicalDrive1 access=0xC0000000 share=0x3 disposition=3 flags=0x20000000",
        "SetFilePointer disk:1 offset=0",
        "HoldWrite disk:1 after=0",
        "HoldWrite disk:1 gave up",
        "WriteFile disk:1 offset=0 bytes=512",
        "CloseHandle disk:1",
    };
    EXPECT_EQ(m_sim.Log(), expected);
}

TEST_F(WriteHoldTest, AReleaseBeforeTheWriteLetsItPass) {
    m_sim.Load(std::string(kCard) + "disk 1 hold-after-writes 0");
    EXPECT_EQ(m_sim.Control("wait-held 1 0"), "not held");
    m_sim.Control("release 1");
    EXPECT_TRUE(ThroughDisk()(2));
    EXPECT_EQ(m_sim.Control("wait-held 1 0"), "not held");
    EXPECT_TRUE(HoldLines().empty());
}

TEST_F(WriteHoldTest, ANewScenarioOrHoldLetsTheHeldWriteGo) {
    const char* const changes[] = {kCard, "disk 1 hold-after-writes 5"};
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        m_sim.Load(std::string(kCard) + "disk 1 hold-after-writes 0");
        std::thread writer([&] { ThroughDisk()(1); });
        ASSERT_EQ(m_sim.Control("wait-held 1 60000"), "held");
        if (change == kCard)
            m_sim.Load(change);
        else
            m_sim.Control(change);
        writer.join();
        EXPECT_EQ(m_sim.Calls("HoldWrite").back(), "HoldWrite disk:1 released");
    }
}

} // namespace
