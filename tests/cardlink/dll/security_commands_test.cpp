// The security commands as the simulated SD bus driver receives them, the data
// they carry each way, and DDChangeSA, which the library refuses.
#include <cstdio>

#include "address_space_squeeze.h"
#include "guarded_buffer.h"
#include "machine_fixture.h"
#include "sector.h"

namespace {

constexpr std::uint32_t kReserved = 0xDEADBEEF; // accepted and not read

// What each area of the card holds before a command writes it.
const std::string kCard = std::string(kCardInE) +
                          "disk 1 sd-data secure pattern 0x30\n"
                          "disk 1 sd-data mkb pattern 0x60\n"
                          "disk 1 sd-data mid bytes 0011223344556677\n"
                          "disk 1 sd-data challenge pattern 0x90\n"
                          "disk 1 sd-data response pattern 0xC0\n";

// The log line of a command with class 1, application-specific.
std::string Logged(int index, int direction, int type, std::uint32_t argument, std::uint32_t bytes) {
    char line[128];
    std::snprintf(line, sizeof line, "SDCommand volume:E index=%d class=1 dir=%d type=%d arg=0x%08X bytes=%u", index,
                  direction, type, argument, bytes);
    return line;
}

class SecurityCommands : public CardLinkOnMachine {
protected:
    void SetUp() override {
        Start(kCard);
        m_handle = OpenHandle(kDriveE);
        m_sim.ClearLog();
    }

    // Calls an export with the buffer first and the handle last.
    std::int32_t Command(const char* name, void* buffer, std::vector<std::uint32_t> middle = {}) {
        middle.insert(middle.begin(), Arg(buffer));
        middle.push_back(m_handle);
        return Call(name, middle);
    }

    std::uint32_t m_handle = 0;
};

TEST_F(SecurityCommands, ReadsBringWhatTheCardHolds) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> middle; // the arguments between the buffer and the handle
        std::string logged;
        std::vector<std::uint8_t> data;
    };
    const Case cases[] = {
        {"DDSecureRead", {1, kReserved}, Logged(18, 1, 4, 0, 512), Pattern(512, 0x30)},
        {"DDSecureRead", {0, kReserved}, Logged(18, 1, 4, 0, 131072), Pattern(131072, 0x30)},
        {"DDReadMKB", {2, 5, 0x0100}, Logged(43, 1, 4, 0x02050100, 1024), Pattern(1024, 0x60)},
        {"DDReadMKB", {0, 5, 0x0100}, Logged(43, 1, 4, 0x00050100, 131072), Pattern(131072, 0x60)},
        // Only the low bits of each argument count: the count's 16 and 8 of them in the argument.
        {"DDReadMKB", {0x10102, 0x1AB, 0x1CDEF}, Logged(43, 1, 4, 0x02ABCDEF, 258 * 512), Pattern(258 * 512, 0x60)},
        {"DDGetMID", {kReserved}, Logged(44, 1, 2, 0, 8), {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}},
        {"DDGetChallenge", {}, Logged(46, 1, 2, 0, 8), Pattern(8, 0x90)},
        {"DDGetResponse", {}, Logged(48, 1, 2, 0, 8), Pattern(8, 0xC0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        m_sim.ClearLog();
        // Nothing past the command's data is written.
        std::vector<std::uint8_t> buffer(c.data.size() + 16, kGuard);
        EXPECT_EQ(Command(c.name, buffer.data(), c.middle), DD_SUCCESS);
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + c.data.size()), c.data);
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin() + c.data.size(), buffer.end()),
                  std::vector<std::uint8_t>(16, kGuard));
        EXPECT_EQ(m_sim.Log(), std::vector<std::string>{c.logged});
    }
}

TEST_F(SecurityCommands, WritesReachTheCardAndComeBackThroughTheirRead) {
    struct Case {
        const char* set;
        const char* get;
        std::vector<std::uint32_t> middle; // for both
        std::string logged;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"DDSecureWrite", "DDSecureRead", {3, kReserved}, Logged(25, 2, 4, 0, 1536), 1536},
        {"DDSecureWrite", "DDSecureRead", {0, kReserved}, Logged(25, 2, 4, 0, 131072), 131072},
        {"DDSetChallenge", "DDGetChallenge", {}, Logged(45, 2, 2, 0, 8), 8},
        {"DDSetResponse", "DDGetResponse", {}, Logged(47, 2, 2, 0, 8), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        m_sim.ClearLog();
        // Bytes past the command's data are not sent.
        std::vector<std::uint8_t> out = Pattern(c.bytes + 16, static_cast<std::uint8_t>(c.bytes), 5);
        EXPECT_EQ(Command(c.set, out.data(), c.middle), DD_SUCCESS);
        EXPECT_EQ(m_sim.Log(), std::vector<std::string>{c.logged});
        std::vector<std::uint8_t> in(c.bytes + 16, kGuard);
        EXPECT_EQ(Command(c.get, in.data(), c.middle), DD_SUCCESS);
        out.resize(c.bytes);
        in.resize(c.bytes);
        EXPECT_EQ(in, out);
    }
}

TEST_F(SecurityCommands, ADriverRewritingItsAnswersHeaderMovesNoMoreAndNoOtherWay) {
    // The caller's buffers are exactly the command's size, against a page
    // that faults; a write's buffer is read-only.
    struct Case {
        const char* set;            // the write, if any, and what it sends
        const char* get;            // the read that brings the card's data back
        std::vector<std::uint32_t> middle;
        const char* answer;         // what the driver's answer claims in its header
        std::vector<std::uint8_t> data;
    };
    const Case cases[] = {
        {nullptr, "DDGetMID", {kReserved}, "44 data-size 4096", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}},
        {nullptr, "DDSecureRead", {1, kReserved}, "18 data-size 131072", Pattern(512, 0x30)},
        {nullptr, "DDGetChallenge", {}, "46 direction write", Pattern(8, 0x90)},
        {"DDSetChallenge", "DDGetChallenge", {}, "45 direction read", Pattern(8, 0x21, 3)},
        {"DDSecureWrite", "DDSecureRead", {2, kReserved}, "25 direction read", Pattern(1024, 0x07, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(Call("DDFini", {m_handle}), DD_SUCCESS);
        m_sim.Load(kCard + "disk 1 sd-answer-header " + c.answer + "\n");
        m_handle = OpenHandle(kDriveE);
        if (c.set) {
            GuardedBuffer sent(c.data);
            sent.MakeReadOnly();
            EXPECT_EQ(Command(c.set, sent.Data(), c.middle), DD_SUCCESS);
        }
        GuardedBuffer received(std::vector<std::uint8_t>(c.data.size(), kGuard));
        EXPECT_EQ(Command(c.get, received.Data(), c.middle), DD_SUCCESS);
        EXPECT_EQ(received.Bytes(), c.data);
    }
}

TEST_F(SecurityCommands, AFailedCommandLeavesTheBufferAndTheHandle) {
    m_sim.Control("fail IOCTL_SFFDISK_DEVICE_COMMAND index 18 times 1");
    std::vector<std::uint8_t> buffer(512, kGuard);
    EXPECT_EQ(Command("DDSecureRead", buffer.data(), {1, 0}), DD_ERR_IO);
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(512, kGuard));
    EXPECT_EQ(Command("DDSecureRead", buffer.data(), {1, 0}), DD_SUCCESS);
    EXPECT_EQ(buffer, Pattern(512, 0x30));
}

TEST_F(SecurityCommands, TheLargestRecordNeedsRoomForItself) {
    // 65,535 blocks: the record holds 32 MiB of data behind its 44 bytes.
    constexpr std::uint32_t kBlocks = 0xFFFF, kBytes = kBlocks * kSectorBytes;
    std::vector<std::uint8_t> buffer(kBytes, kGuard);
    {
        const AddressSpaceSqueeze squeeze(kBytes);
        EXPECT_EQ(Command("DDSecureRead", buffer.data(), {kBlocks, 0}), DD_ERR_MEMORY);
    }
    EXPECT_TRUE(m_sim.Calls("SDCommand").empty());
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(kBytes, kGuard));
    EXPECT_EQ(Command("DDSecureRead", buffer.data(), {kBlocks, 0}), DD_SUCCESS);
    EXPECT_EQ(m_sim.Calls("SDCommand"), std::vector<std::string>{Logged(18, 1, 4, 0, kBytes)});
    EXPECT_EQ(buffer, Pattern(kBytes, 0x30));
}

TEST_F(SecurityCommands, RefusalsSendNothing) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> args; // the handle last
        std::int32_t result;
    };
    std::uint8_t buffer[512] = {};
    const std::uint32_t h = m_handle, b = Arg(buffer);
    const std::uint32_t closed = h + 1; // never opened
    const Case cases[] = {
        {"DDReadPT", {0, 1, 0, h}, DD_ERR_PARAM},
        {"DDWritePT", {0, 1, 0, h}, DD_ERR_PARAM},
        {"DDSecureRead", {0, 1, 0, h}, DD_ERR_PARAM},
        {"DDSecureWrite", {0, 1, 0, h}, DD_ERR_PARAM},
        {"DDReadMKB", {0, 2, 5, 0x100, h}, DD_ERR_PARAM},
        {"DDGetMID", {0, 0, h}, DD_ERR_PARAM},
        {"DDSetChallenge", {0, h}, DD_ERR_PARAM},
        {"DDGetChallenge", {0, h}, DD_ERR_PARAM},
        {"DDSetResponse", {0, h}, DD_ERR_PARAM},
        {"DDGetResponse", {0, h}, DD_ERR_PARAM},
        {"DDSecureWrite", {b, 1, 0, closed}, DD_ERR_BAD_HANDLE},
        {"DDSetChallenge", {b, closed}, DD_ERR_BAD_HANDLE},
        // Changing the secure area is not offered, on any handle.
        {"DDChangeSA", {kReserved, h}, DD_ERR_IO},
        {"DDChangeSA", {kReserved, closed}, DD_ERR_BAD_HANDLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.name, c.args), c.result) << c.name;
    EXPECT_TRUE(m_sim.Log().empty());
}

} // namespace
