// The library's frame on the simulated machine: the handle table, the session
// of DDSysInit and DDSysFini, and the scan behind DDInit.
#include "machine_fixture.h"

namespace {

class FrameOnMachine : public CardLinkOnMachine {};

TEST_F(FrameOnMachine, HandlesAreTheLowestFreeSlots) {
    Start(kCardInE);
    for (std::uint32_t expected = 0; expected < kHandleSlots; ++expected)
        ASSERT_EQ(OpenHandle(kDriveE), expected);
    // Each handle holds the drive's volume and physical drive of its own.
    EXPECT_EQ(DevicesLeftOpen(), int(2 * kHandleSlots));

    constexpr std::uint32_t kInit = 0xFFFFFFFF;
    struct Step {
        std::uint32_t fini; // the handle DDFini closes, or kInit for a DDInit of E:
        std::int32_t result;
        std::uint32_t handle; // what DDInit wrote
    };
    const Step steps[] = {
        {kInit, DD_ERR_NO_HANDLE, 0}, // the 51st
        {kHandleSlots, DD_ERR_BAD_HANDLE, 0},
        {7, DD_SUCCESS, 0},
        {7, DD_ERR_BAD_HANDLE, 0}, // freed already
        {3, DD_SUCCESS, 0},
        {kInit, DD_SUCCESS, 3},
        {kInit, DD_SUCCESS, 7},
        {kInit, DD_ERR_NO_HANDLE, 0},
        {0, DD_SUCCESS, 0},
        {kInit, DD_SUCCESS, 0},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        if (step.fini == kInit) {
            std::uint32_t handle = 0;
            EXPECT_EQ(Init(kDriveE, handle), step.result);
            EXPECT_EQ(handle, step.handle);
        } else {
            EXPECT_EQ(Call("DDFini", {step.fini}), step.result);
        }
    }
    // A refused DDInit leaves nothing open; DDFini closes both devices of its handle.
    EXPECT_EQ(DevicesLeftOpen(), int(2 * kHandleSlots));
    for (std::uint32_t handle = 0; handle < kHandleSlots; ++handle)
        ASSERT_EQ(Call("DDFini", {handle}), DD_SUCCESS) << handle;
    EXPECT_EQ(DevicesLeftOpen(), 0);
}

TEST_F(FrameOnMachine, TheSessionEndsOnlyWithEveryHandleClosed) {
    Start(kCardInE);
    const std::uint32_t handle = OpenHandle(kDriveE);
    m_sim.ClearLog();
    // A second DDSysInit leaves the open handle and its devices as they are.
    EXPECT_EQ(Call("DDSysInit", {}), DD_ERR_ALREADY_INIT);
    EXPECT_EQ(Call("DDSysFini", {}), DD_ERR_HANDLES_OPEN);
    EXPECT_TRUE(m_sim.Log().empty());
    EXPECT_EQ(Call("DDLockDrive", {handle}), DD_SUCCESS);
    std::vector<std::uint8_t> sector(512);
    EXPECT_EQ(Call("DDReadPT", {Arg(sector.data()), 1, 0, handle}), DD_SUCCESS);

    EXPECT_EQ(Call("DDFini", {handle}), DD_SUCCESS);
    EXPECT_EQ(Call("DDSysFini", {}), DD_SUCCESS);
    // Ended, the library answers that it is not initialised, even to a null buffer.
    std::uint32_t out = kUnwritten;
    struct Refused {
        const char* name;
        std::vector<std::uint32_t> args;
    };
    const Refused calls[] = {
        {"DDSysFini", {}},
        {"DDInit", {Arg(&out), kDriveE}},
        {"DDFini", {handle}},
        {"DDReadPT", {0, 1, 0, handle}},
    };
    for (const Refused& call : calls)
        EXPECT_EQ(Call(call.name, call.args), DD_ERR_NOT_INIT) << call.name;
    EXPECT_EQ(out, kUnwritten);

    // DDSysInit makes no scan; the next session hands out slot 0 again.
    m_sim.ClearLog();
    EXPECT_EQ(Call("DDSysInit", {}), DD_SUCCESS);
    EXPECT_TRUE(m_sim.Log().empty());
    EXPECT_EQ(OpenHandle(kDriveE), 0u);
}

TEST_F(FrameOnMachine, InitRefusesWhatItCannotOpen) {
    struct Case {
        const char* machine; // beside the card in E:
        std::uint32_t drive;
        std::int32_t result;
        bool scans;
    };
    const Case cases[] = {
        {"", 0, DD_ERR_BAD_DRIVE, false},
        {"", 27, DD_ERR_BAD_DRIVE, false},
        // A: and B: are never scanned, so they are never SD card drives.
        {"", 1, DD_ERR_NOT_SD_DRIVE, true},
        {"", 2, DD_ERR_NOT_SD_DRIVE, true},
        {"", DriveNumber('G'), DD_ERR_NOT_SD_DRIVE, true}, // no volume
        {"disk 1 bus usb", kDriveE, DD_ERR_NOT_SD_DRIVE, true}, // a card reader on USB
        {"fail IOCTL_STORAGE_QUERY_PROPERTY", kDriveE, DD_ERR_NOT_SD_DRIVE, true}, // its bus unknown
        {"disk 1 scr none", kDriveE, DD_ERR_NOT_SD_DRIVE, true}, // no card answers
        // The scan opened both devices; the handle's own opening fails.
        {"fail CreateFileA volume after 1 times 1", kDriveE, DD_ERR_OPEN, true},
        {"fail IOCTL_STORAGE_GET_DEVICE_NUMBER after 1 times 1", kDriveE, DD_ERR_OPEN, true},
        {"fail CreateFileA disk after 1 times 1", kDriveE, DD_ERR_OPEN, true},
    };
    Start(kCardInE);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " drive " + std::to_string(c.drive));
        m_sim.Load(std::string(kCardInE) + c.machine);
        std::uint32_t handle = 0;
        EXPECT_EQ(Init(c.drive, handle), c.result);
        // A handle is written only once a slot was sought.
        EXPECT_EQ(handle, c.result == DD_ERR_OPEN ? 0 : kUnwritten);
        EXPECT_EQ(m_sim.Calls("GetVolumeNameForVolumeMountPointA"),
                  c.scans ? ScanLookups("e") : std::vector<std::string>{});
        EXPECT_EQ(DevicesLeftOpen(), 0);
        if (c.result == DD_ERR_OPEN) {
            // The slot it could not fill is the next one handed out.
            EXPECT_EQ(OpenHandle(kDriveE), 0u);
            EXPECT_EQ(Call("DDFini", {0}), DD_SUCCESS);
        }
    }
}

} // namespace
