// DDIdentify and DDSecureIdentify on the simulated cards: the outputs from the
// card's CSD register and SD status, each written in its own width.
#include <cstring>

#include "machine_fixture.h"

namespace {

// DDIdentify's outputs, each at its own place in one block that starts filled
// with a pattern, so that a wider write than the output's shows beside it.
struct IdentifyOutputs {
    static constexpr std::size_t kUserSectors = 0, kEraseSize = 8, kCylinders = 16, kHeads = 20,
                                 kBytesPerSector = 24, kSectorsPerTrack = 28, kReadBlLen = 32, kCSize = 36,
                                 kCSizeMult = 40, kTenth = 44, kEleventh = 48, kBytes = 56;
    std::uint8_t block[kBytes];

    IdentifyOutputs() { std::memset(block, 0xA5, sizeof block); }
    std::vector<std::uint32_t> Args(std::uint32_t handle) const {
        std::vector<std::uint32_t> args;
        for (const std::size_t at : {kUserSectors, kEraseSize, kCylinders, kHeads, kBytesPerSector,
                                     kSectorsPerTrack, kReadBlLen, kCSize, kCSizeMult, kTenth, kEleventh})
            args.push_back(Arg(block + at));
        args.push_back(handle);
        return args;
    }
    std::vector<std::uint8_t> Bytes() const { return std::vector<std::uint8_t>(block, block + kBytes); }
};

// What DDIdentify reports of a card.
struct Identity {
    std::uint32_t userSectors, eraseSize;
    std::uint16_t cylinders, heads, sectorsPerTrack, cSize;
    std::uint8_t readBlLen, cSizeMult;

    // The block as DDIdentify leaves it: these values written, the rest as it was.
    std::vector<std::uint8_t> Block() const {
        IdentifyOutputs expected;
        const auto put = [&](std::size_t at, const auto& value) {
            std::memcpy(expected.block + at, &value, sizeof value);
        };
        put(IdentifyOutputs::kUserSectors, userSectors);
        put(IdentifyOutputs::kEraseSize, eraseSize);
        put(IdentifyOutputs::kCylinders, cylinders);
        put(IdentifyOutputs::kHeads, heads);
        put(IdentifyOutputs::kBytesPerSector, std::uint16_t(512));
        put(IdentifyOutputs::kSectorsPerTrack, sectorsPerTrack);
        put(IdentifyOutputs::kReadBlLen, readBlLen);
        put(IdentifyOutputs::kCSize, cSize);
        put(IdentifyOutputs::kCSizeMult, cSizeMult);
        return expected.Bytes();
    }
};

const char kSendCsd[] = "SDCommand volume:E index=9 class=0 dir=1 type=1 arg=0x00000000 bytes=16";
const char kSdStatus[] = "SDCommand volume:E index=13 class=1 dir=1 type=2 arg=0x00000000 bytes=64";

// What DDIdentify and then DDSecureIdentify answered for one card, and the
// commands the two sent.
struct Answers {
    std::int32_t identify;
    std::vector<std::uint8_t> outputs;
    std::int32_t secureIdentify;
    std::uint32_t protectedSectors;
    std::vector<std::string> asked;
};

class IdentifyCalls : public CardLinkOnMachine {
protected:
    // Puts the card in E: and asks both on a handle of its own.
    Answers Identify(const std::string& card) {
        m_sim.Load(std::string(kCardInE) + card);
        const std::uint32_t handle = OpenHandle(kDriveE);
        m_sim.ClearLog();
        Answers answers;
        IdentifyOutputs outputs;
        answers.identify = Call("DDIdentify", outputs.Args(handle));
        answers.outputs = outputs.Bytes();
        std::uint32_t protectedSectors[2] = {kUnwritten, kUnwritten};
        answers.secureIdentify = Call("DDSecureIdentify", {Arg(protectedSectors), handle});
        EXPECT_EQ(protectedSectors[1], kUnwritten);
        answers.protectedSectors = protectedSectors[0];
        answers.asked = m_sim.Log();
        // The handle stays open whatever the card answered.
        EXPECT_EQ(Call("DDFini", {handle}), DD_SUCCESS);
        return answers;
    }
};

TEST_F(IdentifyCalls, WorkedCards) {
    struct Case {
        const char* card;
        Identity identity;
        std::uint32_t protectedSectors;
    };
    const Case cases[] = {
        {"disk 1 csd 1.0 c-size 4095 c-size-mult 7 read-bl-len 10 sector-size 31",
         {4194304, 32, 521, 128, 63, 4095, 10, 7}, 0},
        // The protected area counts in MULT units, most significant byte first in the SD status.
        {"disk 1 csd 1.0 c-size 4095 c-size-mult 7 read-bl-len 10\ndisk 1 sd-status protected-area 0x0102",
         {4194304, 128, 521, 128, 63, 4095, 10, 7}, 0x0102 * 512},
        // 1008 MiB ends its class; the protected area lifts the card into the
        // next one, while the cylinders count the user area alone.
        {"disk 1 csd 1.0 c-size 4031 c-size-mult 7 read-bl-len 9", {2064384, 128, 1024, 32, 63, 4031, 9, 7}, 0},
        {"disk 1 csd 1.0 c-size 4031 c-size-mult 7 read-bl-len 9\ndisk 1 sd-status protected-area 1",
         {2064384, 128, 512, 64, 63, 4031, 9, 7}, 512},
        // 2048-byte blocks: the largest standard-capacity card, 4 GiB, in the top class.
        {"disk 1 csd 1.0 c-size 4095 c-size-mult 7 read-bl-len 11", {8388608, 128, 523, 255, 63, 4095, 11, 7}, 0},
        // Version 2.0 counts the area in bytes.
        {"disk 1 csd 2.0 c-size 15159\ndisk 1 sd-status protected-area 0x05000000",
         {15523840, 128, 967, 255, 63, 15159, 9, 0}, 163840},
        {"disk 1 csd 2.0 c-size 15159\ndisk 1 sd-status protected-area 1023",
         {15523840, 128, 967, 255, 63, 15159, 9, 0}, 1},
        {"disk 1 csd 2.0 c-size 65535", {67108864, 128, 4178, 255, 63, 65535, 9, 0}, 0},
        // Above 32 GiB the whole 22-bit C_SIZE counts; its output keeps the low 16 bits.
        {"disk 1 csd 2.0 c-size 122063 sector-size 0", {124993536, 1, 7781, 255, 63, 56527, 9, 0}, 0},
        // The largest: user sectors stop at 2^32 - 1 and cylinders at 65,535; a
        // 32-bit sum with the protected area would wrap to 1 sector, the smallest class.
        {"disk 1 csd 2.0 c-size 4194303\ndisk 1 sd-status protected-area 1024",
         {0xFFFFFFFF, 128, 65535, 255, 63, 0xFFFF, 9, 0}, 2},
    };
    Start(kCardInE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        const Answers answers = Identify(c.card);
        EXPECT_EQ(answers.identify, DD_SUCCESS);
        EXPECT_EQ(answers.outputs, c.identity.Block());
        EXPECT_EQ(answers.secureIdentify, DD_SUCCESS);
        EXPECT_EQ(answers.protectedSectors, c.protectedSectors);
        EXPECT_EQ(answers.asked, (std::vector<std::string>{kSendCsd, kSdStatus, kSendCsd, kSdStatus}));
    }
}

TEST_F(IdentifyCalls, WhatTheDriversAnswerClaimsInItsHeaderChangesNoOutput) {
    const std::string card =
        "disk 1 csd 1.0 c-size 4095 c-size-mult 7 read-bl-len 10\ndisk 1 sd-status protected-area 0x0102\n";
    const Identity identity = {4194304, 128, 521, 128, 63, 4095, 10, 7};
    Start(kCardInE);
    // More data than the 16 bytes of SEND_CSD or the 64 of SD_STATUS, none, or the other way.
    for (const char* answer : {"9 data-size 64", "9 data-size 4096", "9 data-size 0", "9 direction write",
                               "13 data-size 4096", "13 direction write"}) {
        SCOPED_TRACE(answer);
        const Answers answers = Identify(card + "disk 1 sd-answer-header " + answer + "\n");
        EXPECT_EQ(answers.identify, DD_SUCCESS);
        EXPECT_EQ(answers.outputs, identity.Block());
        EXPECT_EQ(answers.secureIdentify, DD_SUCCESS);
        EXPECT_EQ(answers.protectedSectors, 0x0102u * 512);
    }
}

TEST_F(IdentifyCalls, ARefusedCardWritesNoOutput) {
    struct Case {
        const char* card;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        // A reserved CSD structure: the capacity fields are not where either version has them.
        {"disk 1 csd structure 2", {kSendCsd}},
        {"disk 1 csd 2.0 c-size 15159\ndisk 1 csd structure 3", {kSendCsd}},
        {"fail IOCTL_SFFDISK_DEVICE_COMMAND index 9", {std::string(kSendCsd) + " -> fail"}},
        {"fail IOCTL_SFFDISK_DEVICE_COMMAND index 13", {kSendCsd, std::string(kSdStatus) + " -> fail"}},
    };
    Start(kCardInE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        const Answers answers = Identify(c.card);
        EXPECT_EQ(answers.identify, DD_ERR_IO);
        EXPECT_EQ(answers.outputs, IdentifyOutputs().Bytes());
        EXPECT_EQ(answers.secureIdentify, DD_ERR_IO);
        EXPECT_EQ(answers.protectedSectors, kUnwritten);
        std::vector<std::string> twice = c.asked;
        twice.insert(twice.end(), c.asked.begin(), c.asked.end());
        EXPECT_EQ(answers.asked, twice);
    }
}

} // namespace
