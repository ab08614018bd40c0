// Calls into bin/CARDLINK.dll that the library answers from its own state,
// before it asks any device: each export is called the cdecl way, with its
// arguments pushed by the caller and left for the caller to take back.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "machine_fixture.h"

namespace {

// A card waits in E:, so that a call that scanned or asked a device would show in the log.
class CardLinkCalls : public CardLinkOnMachine {
protected:
    CardLinkCalls() { m_sim.Load(kCardInE); }
};

struct Refusal {
    const char* name;
    std::vector<std::uint32_t> args;
    std::int32_t result;
};

std::uint32_t g_out[4];
std::uint8_t g_buffer[512];
const std::uint32_t kOut = Arg(g_out), kBuffer = Arg(g_buffer);

TEST_F(CardLinkCalls, BeforeSysInitEveryExportAnswersNotInitialised) {
    const Refusal calls[] = {
        {"DDSysFini", {}, DD_ERR_NOT_INIT},
        {"DDInit", {kOut, 3}, DD_ERR_NOT_INIT},
        {"DDInit", {0, 3}, DD_ERR_NOT_INIT},
        {"DDFini", {0}, DD_ERR_NOT_INIT},
        {"DDSysDrive", {1, kOut}, DD_ERR_NOT_INIT},
        {"DDChkSDCard", {3, kOut}, DD_ERR_NOT_INIT},
        {"DDIdentify", {kOut, kOut, kOut, kOut, kOut, kOut, kOut, kOut, kOut, kOut, kOut, 0}, DD_ERR_NOT_INIT},
        {"DDSecureIdentify", {kOut, 0}, DD_ERR_NOT_INIT},
        {"DDLockDrive", {0}, DD_ERR_NOT_INIT},
        {"DDUnlockDrive", {0}, DD_ERR_NOT_INIT},
        // A null buffer too: the library answers that it is not initialised first.
        {"DDReadPT", {0, 1, 0, 0}, DD_ERR_NOT_INIT},
        {"DDWritePT", {0, 1, 0, 0}, DD_ERR_NOT_INIT},
        {"DDSecureRead", {0, 1, 0, 0}, DD_ERR_NOT_INIT},
        {"DDSecureWrite", {0, 1, 0, 0}, DD_ERR_NOT_INIT},
        {"DDReadMKB", {0, 1, 5, 0x100, 0}, DD_ERR_NOT_INIT},
        {"DDGetMID", {0, 0, 0}, DD_ERR_NOT_INIT},
        {"DDSetChallenge", {0, 0}, DD_ERR_NOT_INIT},
        {"DDGetChallenge", {0, 0}, DD_ERR_NOT_INIT},
        {"DDSetResponse", {0, 0}, DD_ERR_NOT_INIT},
        {"DDGetResponse", {0, 0}, DD_ERR_NOT_INIT},
        {"DDChangeSA", {0, 0}, DD_ERR_NOT_INIT},
    };
    for (const Refusal& call : calls)
        EXPECT_EQ(Call(call.name, call.args), call.result) << call.name;
    EXPECT_TRUE(m_sim.Log().empty());
}

// Refusals of bad handles, drive numbers and pointers; none of them scans the
// drives or touches a device, and none writes an output.
TEST_F(CardLinkCalls, InitialisedRefusalsComeInTheirOrder) {
    ASSERT_EQ(Call("DDSysInit", {}), DD_SUCCESS);
    const std::uint32_t kNoHandle = 50, kFreeHandle = 0;
    const std::vector<std::uint32_t> identifyOutputs(11, kOut);
    std::vector<std::uint32_t> identifyNullTenth = identifyOutputs;
    identifyNullTenth[9] = 0;
    const auto identify = [](std::vector<std::uint32_t> pointers, std::uint32_t handle) {
        pointers.push_back(handle);
        return pointers;
    };

    const Refusal calls[] = {
        {"DDSysInit", {}, DD_ERR_ALREADY_INIT},
        {"DDInit", {kOut, 0}, DD_ERR_BAD_DRIVE},
        {"DDInit", {kOut, 27}, DD_ERR_BAD_DRIVE},
        {"DDInit", {0, 3}, DD_ERR_PARAM},
        {"DDFini", {kNoHandle}, DD_ERR_BAD_HANDLE},
        {"DDFini", {kFreeHandle}, DD_ERR_BAD_HANDLE},
        {"DDSysDrive", {1, 0}, DD_ERR_PARAM},
        {"DDChkSDCard", {3, 0}, DD_ERR_PARAM},
        // The handle's range is checked before the pointers, its slot after them.
        {"DDIdentify", identify(identifyNullTenth, kNoHandle), DD_ERR_BAD_HANDLE},
        {"DDIdentify", identify(identifyNullTenth, kFreeHandle), DD_ERR_PARAM},
        {"DDIdentify", identify(identifyOutputs, kFreeHandle), DD_ERR_BAD_HANDLE},
        {"DDSecureIdentify", {0, kNoHandle}, DD_ERR_BAD_HANDLE},
        {"DDSecureIdentify", {0, kFreeHandle}, DD_ERR_PARAM},
        {"DDSecureIdentify", {kOut, kFreeHandle}, DD_ERR_BAD_HANDLE},
        {"DDLockDrive", {kFreeHandle}, DD_ERR_BAD_HANDLE},
        {"DDUnlockDrive", {kNoHandle}, DD_ERR_BAD_HANDLE},
        {"DDChangeSA", {0, kFreeHandle}, DD_ERR_BAD_HANDLE},
        // The buffer is checked before the handle.
        {"DDReadPT", {0, 1, 0, kNoHandle}, DD_ERR_PARAM},
        {"DDReadPT", {kBuffer, 1, 0, kFreeHandle}, DD_ERR_BAD_HANDLE},
        {"DDWritePT", {0, 1, 0, kNoHandle}, DD_ERR_PARAM},
        {"DDWritePT", {kBuffer, 1, 0, kFreeHandle}, DD_ERR_BAD_HANDLE},
        {"DDSecureRead", {0, 0, 0, kNoHandle}, DD_ERR_PARAM},
        {"DDSecureRead", {kBuffer, 0, 0, kFreeHandle}, DD_ERR_BAD_HANDLE},
        {"DDSecureWrite", {0, 0, 0, kNoHandle}, DD_ERR_PARAM},
        {"DDSecureWrite", {kBuffer, 0, 0, kFreeHandle}, DD_ERR_BAD_HANDLE},
        {"DDReadMKB", {0, 2, 5, 0x100, kNoHandle}, DD_ERR_PARAM},
        {"DDReadMKB", {kBuffer, 2, 5, 0x100, kFreeHandle}, DD_ERR_BAD_HANDLE},
        {"DDGetMID", {0, 0, kNoHandle}, DD_ERR_PARAM},
        {"DDGetMID", {kBuffer, 0, kFreeHandle}, DD_ERR_BAD_HANDLE},
        {"DDSetChallenge", {0, kNoHandle}, DD_ERR_PARAM},
        {"DDSetChallenge", {kBuffer, kFreeHandle}, DD_ERR_BAD_HANDLE},
        {"DDGetChallenge", {0, kNoHandle}, DD_ERR_PARAM},
        {"DDGetChallenge", {kBuffer, kFreeHandle}, DD_ERR_BAD_HANDLE},
        {"DDSetResponse", {0, kNoHandle}, DD_ERR_PARAM},
        {"DDSetResponse", {kBuffer, kFreeHandle}, DD_ERR_BAD_HANDLE},
        {"DDGetResponse", {0, kNoHandle}, DD_ERR_PARAM},
        {"DDGetResponse", {kBuffer, kFreeHandle}, DD_ERR_BAD_HANDLE},
    };
    for (const Refusal& call : calls) {
        std::fill(std::begin(g_out), std::end(g_out), 0xA5A5A5A5u);
        EXPECT_EQ(Call(call.name, call.args), call.result) << call.name;
        EXPECT_EQ(g_out[0], 0xA5A5A5A5u) << call.name << " wrote an output";
    }
    EXPECT_TRUE(m_sim.Log().empty());
    EXPECT_EQ(Call("DDSysFini", {}), DD_SUCCESS);
}

TEST_F(CardLinkCalls, SysFiniEndsTheSessionThatSysInitBegan) {
    EXPECT_EQ(Call("DDSysFini", {}), DD_ERR_NOT_INIT);
    EXPECT_EQ(Call("DDSysInit", {}), DD_SUCCESS);
    EXPECT_EQ(Call("DDSysFini", {}), DD_SUCCESS);
    EXPECT_EQ(Call("DDSysFini", {}), DD_ERR_NOT_INIT);
    EXPECT_EQ(Call("DDLockDrive", {0}), DD_ERR_NOT_INIT);
    EXPECT_EQ(Call("DDSysInit", {}), DD_SUCCESS);
    EXPECT_EQ(Call("DDSysFini", {}), DD_SUCCESS);
}

} // namespace
