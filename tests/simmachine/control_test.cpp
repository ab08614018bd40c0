// The control channel's requests, answered by the machine in this test program
// as the one in a running program answers them.
#include <windows.h>
#include <dbt.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "dd_functions.h"
#include "sim_fixture.h"

namespace {

const char kCard[] = "disk 1 sectors 30000\ndrive E disk 1\n";

class ControlTest : public SimTest {
protected:
    void SetUp() override {
        m_enumSDDrive = HubFunction<DDEnumSDDriveFn>("DDEnumSDDrive");
        m_chkSDCard = HubFunction<DDChkSDCardFn>("DDChkSDCard");
        ASSERT_TRUE(m_enumSDDrive && m_chkSDCard);
    }

    std::uint32_t Mask() const {
        std::uint32_t mask = 0;
        EXPECT_EQ(m_enumSDDrive(&mask, 0), 0);
        return mask;
    }
    std::uint16_t Status(std::uint32_t drive) const {
        std::uint16_t status = 0xFFFF;
        EXPECT_EQ(m_chkSDCard(drive, &status), 0);
        return status;
    }

    DDEnumSDDriveFn m_enumSDDrive = nullptr;
    DDChkSDCardFn m_chkSDCard = nullptr;
};

TEST_F(ControlTest, StatementsChangeTheRunningMachine) {
    m_sim.Load(kCard);
    const UniqueHandle early = Open(L"\\\\.\\PhysicalDrive1");
    ASSERT_TRUE(early.IsValid());

    // A card arrives in F: on a new disk, and E:'s card reads as write-protected.
    m_sim.Control("disk 2 sectors 1000\ndrive F disk 2\nhub drive E status 0x3");
    EXPECT_EQ(Mask(), 0x60u);
    EXPECT_EQ(Status(5), 0x3);
    EXPECT_EQ(Status(6), kCardPresent);
    const std::vector<std::uint8_t> data = Pattern(512, 7);
    EXPECT_EQ(WriteAt(Open(L"\\\\.\\PhysicalDrive2").Get(), 512, data), NO_ERROR);
    std::vector<std::uint8_t> back(512);
    ASSERT_EQ(m_sim.ReadDisk(2, 1, 1, back.data()), 0);
    EXPECT_EQ(back, data);
    // What was open before still works: nothing was reloaded.
    EXPECT_EQ(WriteAt(early.Get(), 0, data), NO_ERROR);

    // A failure rule counts from when it came; the mask, once given, is the answer.
    m_sim.Control("fail WriteFile disk after 1 times 1\nhub mask 0x10");
    EXPECT_EQ(WriteAt(early.Get(), 0, data), NO_ERROR);
    EXPECT_EQ(WriteAt(early.Get(), 0, data), DWORD(ERROR_IO_DEVICE));
    EXPECT_EQ(WriteAt(early.Get(), 0, data), NO_ERROR);
    EXPECT_EQ(Mask(), 0x10u);

    const std::vector<std::string> controls = m_sim.Calls("Control");
    const std::vector<std::string> expected = {
        "Control disk 2 sectors 1000", "Control drive F disk 2", "Control hub drive E status 0x3",
        "Control fail WriteFile disk after 1 times 1", "Control hub mask 0x10",
    };
    EXPECT_EQ(controls, expected);
    EXPECT_EQ(control::Lines(m_sim.Control("read-log")), m_sim.Log());
}

TEST_F(ControlTest, ALogOfNoneKeepsNoCall) {
    m_sim.Load(kCard);
    EXPECT_EQ(Mask(), 0x20u);
    EXPECT_FALSE(m_sim.Log().empty());
    m_sim.Load(std::string(kCard) + "log none\n");
    EXPECT_EQ(Mask(), 0x20u);
    EXPECT_TRUE(m_sim.Log().empty());
}

TEST_F(ControlTest, ARefusedRequestChangesNothing) {
    m_sim.Load(kCard);
    const char* const refused[] = {
        "disk 2 sectors 1000\ndrive G disk 3", // the second line names no disk
        "disk 1 reports 100",                  // less than the disk holds
        "disk 2 sectors 1000\ndisk 2 sectors 1000",
        "hub mask 0x40\nreboot",
        "broadcast sideways volume F",
        "broadcast arrival volume F:",
        "broadcast arrival floppy A",
        "release 1", // no hold on disk 1
        "wait-held 1",
        "wait-held 7 10",
        "read-log now",
        "read-log\nhub mask 0x40", // a request of the channel stands alone
    };
    for (const char* request : refused)
        EXPECT_THROW(m_sim.Control(request), std::runtime_error) << request;
    EXPECT_EQ(Mask(), 0x20u);
    EXPECT_FALSE(Open(L"\\\\.\\PhysicalDrive2").IsValid());
    EXPECT_TRUE(m_sim.Calls("Control").empty());
    try {
        m_sim.Control("disk 2 sectors 1000\ndrive G disk 3");
        ADD_FAILURE() << "refused, then taken";
    } catch (const std::runtime_error& refusal) {
        EXPECT_STREQ(refusal.what(), "line 2 not understood: drive G disk 3");
    }
}

// What the last WM_DEVICECHANGE brought the test window.
struct DeviceChange {
    WPARAM event = 0;
    DWORD size = 0;
    DWORD type = 0;
    DWORD unitMask = 0;
    std::wstring port;
};
DeviceChange g_seen;
constexpr LRESULT kAnswer = 0x1234;

LRESULT CALLBACK RecordDeviceChange(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_DEVICECHANGE)
        return ::DefWindowProcW(window, message, wParam, lParam);
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    g_seen = DeviceChange();
    g_seen.event = wParam;
    g_seen.size = header->dbch_size;
    g_seen.type = header->dbch_devicetype;
    if (header->dbch_devicetype == DBT_DEVTYP_VOLUME)
        g_seen.unitMask = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(header)->dbcv_unitmask;
    if (header->dbch_devicetype == DBT_DEVTYP_PORT)
        g_seen.port = reinterpret_cast<const DEV_BROADCAST_PORT_W*>(header)->dbcp_name;
    return kAnswer;
}

TEST_F(ControlTest, BroadcastsReachEveryTopLevelWindowOfTheProgram) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = RecordDeviceChange;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ControlTestWindow";
    ASSERT_TRUE(::RegisterClassW(&windowClass));
    const HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                          nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    const std::string answer = Hex(reinterpret_cast<ULONG_PTR>(window), 8) + " " + Hex(kAnswer);
    struct Case {
        const char* request;
        WPARAM event;
        DWORD size, type, unitMask;
        const wchar_t* port;
    };
    const Case cases[] = {
        {"broadcast arrival volume F", DBT_DEVICEARRIVAL, sizeof(DEV_BROADCAST_VOLUME), DBT_DEVTYP_VOLUME, 0x20, L""},
        {"broadcast removal volume eF", DBT_DEVICEREMOVECOMPLETE, sizeof(DEV_BROADCAST_VOLUME), DBT_DEVTYP_VOLUME,
         0x30, L""},
        {"broadcast arrival port COM3", DBT_DEVICEARRIVAL, offsetof(DEV_BROADCAST_PORT_W, dbcp_name) + 5 * 2,
         DBT_DEVTYP_PORT, 0, L"COM3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        g_seen = DeviceChange();
        const std::vector<std::string> answers = control::Lines(m_sim.Control(c.request));
        EXPECT_NE(std::find(answers.begin(), answers.end(), answer), answers.end());
        EXPECT_EQ(g_seen.event, c.event);
        EXPECT_EQ(g_seen.size, c.size);
        EXPECT_EQ(g_seen.type, c.type);
        EXPECT_EQ(g_seen.unitMask, c.unitMask);
        EXPECT_EQ(g_seen.port, c.port);
        EXPECT_EQ(m_sim.Calls("Control").back(), std::string("Control ") + c.request);
    }
    ::DestroyWindow(window);
    ::UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}

} // namespace
