// Our CARDHUB.DLL's frame and handle calls: the systems it starts on, the
// handles it gives, the checks of every export, the sector transfers, a card
// pulled between calls, and two threads calling at once.
#include <chrono>
#include <future>

#include "hub_fixture.h"
#include "sector.h"

namespace {

// E: a card on the SD bus; F: a card in a USB card reader.
const std::string kCards = "disk 1 sectors 65536\ndrive E disk 1\ndrive E attach sd-slot\n"
                           "disk 2 sectors 65536\ndrive F disk 2\ndrive F attach card-reader\n";

constexpr std::uint32_t kDriveE = DriveNumber('E');
constexpr std::uint32_t kDriveF = DriveNumber('F');

class HubCalls : public HubOnMachine {
protected:
    std::uint32_t OpenHandle(std::uint32_t drive) {
        std::uint32_t handle = 0;
        EXPECT_EQ(Init(drive, handle), DD_SUCCESS) << "DDInit for drive " << drive;
        return handle;
    }

    // DDIdentify with every output given; the total sectors as it left them.
    std::int32_t Identify(std::uint32_t handle, std::uint32_t& totalSectors) {
        std::uint32_t erase = 0;
        std::uint16_t cylinders = 0, heads = 0, bytesPerSector = 0, sectorsPerTrack = 0, cSize = 0;
        std::uint8_t readBlLen = 0, cSizeMult = 0, tenth[8] = {}, eleventh[43] = {};
        totalSectors = kUnwritten;
        return Call("DDIdentify", {Arg(&totalSectors), Arg(&erase), Arg(&cylinders), Arg(&heads),
                                   Arg(&bytesPerSector), Arg(&sectorsPerTrack), Arg(&readBlLen), Arg(&cSize),
                                   Arg(&cSizeMult), Arg(tenth), Arg(eleventh), handle});
    }
};

TEST_F(HubCalls, TheLibraryStartsOnWindows2000AndLaterOnly) {
    const struct {
        const char* system;
        std::int32_t result;
    } cases[] = {
        {"system nt 5 0 2195\n", DD_SUCCESS},
        {"system nt 10 0 19045\n", DD_SUCCESS},
        // Windows 98 and Me open no volume or disk as a device; NT 4 lacks the storage requests.
        {"system 9x 4 10 2222\n", DD_ERR_UNSUPPORTED_SYSTEM},
        {"system 9x 4 90 3000\n", DD_ERR_UNSUPPORTED_SYSTEM},
        {"system nt 4 0 1381\n", DD_ERR_UNSUPPORTED_SYSTEM},
        {"fail GetVersionExW\n", DD_ERR_UNSUPPORTED_SYSTEM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        m_sim.Load(kCards + c.system);
        EXPECT_EQ(Call("DDSysInit", {}), c.result);
        std::uint32_t mask = 0;
        EXPECT_EQ(Call("DDEnumSDDrive", {Arg(&mask), 0}), c.result == DD_SUCCESS ? DD_SUCCESS : DD_ERR_NOT_INIT);
        if (c.result == DD_SUCCESS) {
            EXPECT_EQ(Call("DDSysFini", {}), DD_SUCCESS);
        }
    }
}

TEST_F(HubCalls, EveryCallWaitsForDDSysInit) {
    m_sim.Load(kCards);
    std::uint32_t value = 0;
    std::uint8_t buffer[512] = {};
    const struct {
        const char* name;
        std::vector<std::uint32_t> args;
    } calls[] = {
        {"DDSysFini", {}},
        {"DDInit", {Arg(&value), kDriveE}},
        {"DDFini", {1}},
        {"DDEnumSDDrive", {Arg(&value), 0}},
        {"DDChkSDCard", {kDriveE, Arg(&value)}},
        {"DDIdentify", std::vector<std::uint32_t>(11, Arg(buffer))},
        {"DDSecureIdentify", {Arg(&value), 1}},
        {"DDLockDrive", {1}},
        {"DDUnlockDrive", {1}},
        {"DDReadPT", {Arg(buffer), 1, 0, 1}},
        {"DDWritePT", {Arg(buffer), 1, 0, 1}},
    };
    for (const auto& call : calls) {
        std::vector<std::uint32_t> args = call.args;
        if (std::string(call.name) == "DDIdentify")
            args.push_back(1);
        EXPECT_EQ(Call(call.name, args), DD_ERR_NOT_INIT) << call.name;
    }
    EXPECT_EQ(Call("DDSysInit", {}), DD_SUCCESS);
    EXPECT_EQ(Call("DDSysInit", {}), DD_ERR_ALREADY_INIT);
    EXPECT_TRUE(m_sim.Calls("CreateFile").empty());
}

TEST_F(HubCalls, HandlesAreNonzeroAndTheLowestFreeComesFirst) {
    Start(kCards);
    EXPECT_EQ(OpenHandle(kDriveE), 1u);
    EXPECT_EQ(OpenHandle(kDriveF), 2u);
    EXPECT_EQ(Call("DDFini", {1}), DD_SUCCESS);
    EXPECT_EQ(OpenHandle(kDriveF), 1u);
    for (std::uint32_t expected = 3; expected <= kHandles; ++expected)
        EXPECT_EQ(OpenHandle(kDriveE), expected);
    std::uint32_t handle = kUnwritten;
    EXPECT_EQ(Init(kDriveE, handle), DD_ERR_NO_HANDLE);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(Call("DDSysFini", {}), DD_ERR_HANDLES_OPEN);
    for (std::uint32_t open = 1; open <= kHandles; ++open)
        EXPECT_EQ(Call("DDFini", {open}), DD_SUCCESS);
    EXPECT_EQ(Call("DDSysFini", {}), DD_SUCCESS);
    EXPECT_EQ(m_sim.OpenHandles(), 0);
}

TEST_F(HubCalls, CallsOnAHandleThatIsNotOpenAndWithoutTheirPointersAreRefused) {
    Start(kCards);
    const std::uint32_t open = OpenHandle(kDriveE);
    const std::uint32_t closed = OpenHandle(kDriveE);
    ASSERT_EQ(Call("DDFini", {closed}), DD_SUCCESS);
    std::uint32_t value = 0, total = 0;
    std::uint8_t buffer[512] = {};
    for (const std::uint32_t handle : {0u, closed, kHandles + 1, 0xFFFFFFFFu}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(Call("DDFini", {handle}), DD_ERR_BAD_HANDLE);
        EXPECT_EQ(Identify(handle, total), DD_ERR_BAD_HANDLE);
        EXPECT_EQ(Call("DDSecureIdentify", {Arg(&value), handle}), DD_ERR_BAD_HANDLE);
        EXPECT_EQ(Call("DDLockDrive", {handle}), DD_ERR_BAD_HANDLE);
        EXPECT_EQ(Call("DDUnlockDrive", {handle}), DD_ERR_BAD_HANDLE);
        EXPECT_EQ(Call("DDReadPT", {Arg(buffer), 1, 0, handle}), DD_ERR_BAD_HANDLE);
        EXPECT_EQ(Call("DDWritePT", {Arg(buffer), 1, 0, handle}), DD_ERR_BAD_HANDLE);
    }
    // A missing pointer counts before the handle.
    EXPECT_EQ(Call("DDInit", {0, kDriveE}), DD_ERR_PARAM);
    EXPECT_EQ(Call("DDEnumSDDrive", {0, 0}), DD_ERR_PARAM);
    EXPECT_EQ(Call("DDChkSDCard", {kDriveE, 0}), DD_ERR_PARAM);
    EXPECT_EQ(Call("DDSecureIdentify", {0, closed}), DD_ERR_PARAM);
    EXPECT_EQ(Call("DDReadPT", {0, 1, 0, open}), DD_ERR_PARAM);
    EXPECT_EQ(Call("DDWritePT", {0, 1, 0, open}), DD_ERR_PARAM);
    for (std::size_t missing = 0; missing < 11; ++missing) {
        std::vector<std::uint32_t> args(11, Arg(buffer));
        args[missing] = 0;
        args.push_back(open);
        EXPECT_EQ(Call("DDIdentify", args), DD_ERR_PARAM) << "pointer " << missing + 1;
    }
    // The lock and unlock of Windows 2000 and later touch no device.
    m_sim.ClearLog();
    EXPECT_EQ(Call("DDLockDrive", {open}), DD_SUCCESS);
    EXPECT_EQ(Call("DDUnlockDrive", {open}), DD_SUCCESS);
    EXPECT_TRUE(m_sim.Log().empty());
}

TEST_F(HubCalls, SectorsOfTheWholeDiskMoveThroughTheHandle) {
    Start(kCards);
    for (const auto& [drive, disk] : {std::pair<std::uint32_t, int>{kDriveE, 1}, {kDriveF, 2}}) {
        SCOPED_TRACE(drive);
        const std::uint32_t handle = OpenHandle(drive);
        std::vector<std::uint8_t> written(3 * kSectorBytes);
        for (std::size_t i = 0; i < written.size(); ++i)
            written[i] = static_cast<std::uint8_t>(i * 7 + disk);
        m_sim.ClearLog();
        EXPECT_EQ(Call("DDWritePT", {Arg(written.data()), 3, 2, handle}), DD_SUCCESS);
        std::vector<std::uint8_t> onDisk(written.size());
        ASSERT_EQ(m_sim.ReadDisk(disk, 2, 3, onDisk.data()), 0);
        EXPECT_EQ(onDisk, written);
        const std::string name = "disk:" + std::to_string(disk);
        const std::string volume = std::string("volume:") + char('A' + drive - 1);
        EXPECT_EQ(m_sim.Log(), (std::vector<std::string>{"DeviceIoControl " + volume + " FSCTL_DISMOUNT_VOLUME",
                                                         "SetFilePointer " + name + " offset=1024",
                                                         "WriteFile " + name + " offset=1024 bytes=1536"}));
        // A count of 0 reads 256 sectors.
        std::vector<std::uint8_t> read(256 * kSectorBytes);
        EXPECT_EQ(Call("DDReadPT", {Arg(read.data()), 0, 0, handle}), DD_SUCCESS);
        EXPECT_TRUE(std::equal(written.begin(), written.end(), read.begin() + 2 * kSectorBytes));
        EXPECT_EQ(Call("DDFini", {handle}), DD_SUCCESS);
    }
}

TEST_F(HubCalls, ACardPulledBetweenCallsIsNoLongerThere) {
    Start(kCards);
    const std::uint32_t slot = OpenHandle(kDriveE);
    const std::uint32_t reader = OpenHandle(kDriveF);
    m_sim.Control("disk 1 media absent\ndisk 2 media absent");
    std::uint32_t total = 0;
    for (const std::uint32_t handle : {slot, reader}) {
        EXPECT_EQ(Identify(handle, total), DD_ERR_IO) << handle;
        EXPECT_EQ(total, kUnwritten);
        std::uint8_t buffer[512];
        EXPECT_EQ(Call("DDReadPT", {Arg(buffer), 1, 0, handle}), DD_ERR_IO);
    }
    std::uint32_t protectedSectors = kUnwritten;
    EXPECT_EQ(Call("DDSecureIdentify", {Arg(&protectedSectors), slot}), DD_ERR_IO);
    EXPECT_EQ(protectedSectors, kUnwritten);
    for (const std::uint32_t drive : {kDriveE, kDriveF}) {
        std::uint32_t status = 0;
        EXPECT_EQ(Check(drive, status), DD_ERR_NO_SD_DRIVE);
        EXPECT_EQ(status, 0u);
    }
    EXPECT_EQ(SdDrives(), 0u);

    // The card back in the slot, the handle answers again.
    m_sim.Control("disk 1 media present");
    EXPECT_EQ(Identify(slot, total), DD_SUCCESS);
    EXPECT_EQ(total, 65536u);
    EXPECT_EQ(SdDrives(), 1u << kDriveE);
}

TEST_F(HubCalls, TwoThreadsCallingAtOnceTakeTurns) {
    Start(kCards + "disk 1 hold-after-writes 0\n");
    const std::uint32_t handle = OpenHandle(kDriveE);
    std::uint8_t sector[512] = {};
    // One thread's write waits in the machine, its call not over...
    std::future<std::int32_t> write =
        std::async(std::launch::async, [&] { return Call("DDWritePT", {Arg(sector), 1, 0, handle}); });
    ASSERT_EQ(m_sim.Control("wait-held 1 10000"), "held");
    // ...so the other's call waits for its turn until the write goes on.
    std::future<std::uint32_t> mask = std::async(std::launch::async, [&] { return SdDrives(); });
    EXPECT_EQ(mask.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    m_sim.Control("release 1");
    EXPECT_EQ(write.get(), DD_SUCCESS);
    EXPECT_EQ(mask.get(), (1u << kDriveE) | (1u << kDriveF));
}

} // namespace
