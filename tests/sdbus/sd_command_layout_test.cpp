// The record of each command reaches the driver in the layout of the SD bus
// interface for this process: compared byte for byte with the layout, field by
// field. The header's Information is pointer-sized, so a 64-bit process sends
// a header of 24 bytes where a 32-bit one sends 20.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sd_command.h"
#include "sd_commands.h"

namespace {

// One command's row: what its descriptor says and how much data it carries.
struct CommandRow {
    const char* name;
    const SDCommandKind& kind;
    std::uint8_t index;
    std::uint32_t commandClass, direction, transferType, responseType, n;
};

void Put(std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size, std::uint64_t value) {
    for (std::size_t i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Information's size, and so the header's, in this process.
constexpr std::size_t kInformationBytes = sizeof(void*);
constexpr std::size_t kHeaderBytes = 16 + kInformationBytes;
// The descriptor's 20 bytes follow the header, the data the descriptor.
constexpr std::size_t kDataAt = kHeaderBytes + 20;

// The device command the driver receives: header, descriptor, then n zero bytes.
std::vector<std::uint8_t> ExpectedDeviceBytes(const CommandRow& row, std::uint32_t information) {
    constexpr std::size_t d = kHeaderBytes;
    std::vector<std::uint8_t> bytes(kDataAt + row.n, 0xEE); // every byte is set below
    Put(bytes, 0, 2, kHeaderBytes); // header size
    Put(bytes, 2, 2, 0);            // flags
    Put(bytes, 4, 4, 3);            // command: device command
    Put(bytes, 8, 2, 20);           // protocol argument size: the descriptor
    Put(bytes, 10, 2, 0);           // alignment
    Put(bytes, 12, 4, row.n);       // device data buffer size
    Put(bytes, 16, kInformationBytes, information);
    Put(bytes, d, 1, row.index);
    Put(bytes, d + 1, 3, 0);        // alignment
    Put(bytes, d + 4, 4, row.commandClass);
    Put(bytes, d + 8, 4, row.direction);
    Put(bytes, d + 12, 4, row.transferType);
    Put(bytes, d + 16, 4, row.responseType);
    std::fill(bytes.begin() + kDataAt, bytes.end(), 0); // the data, zero-filled
    return bytes;
}

std::vector<std::uint8_t> DeviceBytes(SDCommand& command) {
    const std::uint8_t* device = static_cast<const std::uint8_t*>(command.DeviceBuffer());
    return std::vector<std::uint8_t>(device, device + command.Transfer().DeviceBytes());
}

SDCommandPtr Built(const SDCommandKind& kind, void* callerData, std::uint32_t information = 0) {
    SDCommandPtr command = AllocCommand(callerData, CommandDataBytes(kind, 0));
    if (command) {
        command->device.descriptor = kind.descriptor;
        command->device.header.information = information;
    }
    return command;
}

const CommandRow kRows[] = {
    {"SEND_CSD", kSendCsd, 9, 0, 1, 1, 4, 16},
    {"SD_STATUS", kSdStatus, 13, 1, 1, 2, 2, 64},
    {"SEND_SCR", kSendScr, 51, 1, 1, 2, 2, 8},
    {"SET_CHALLENGE", kSetChallenge, 45, 1, 2, 2, 2, 8},
};

TEST(SDCommandRecord, EachCommandReachesTheDriverInTheBusLayout) {
    std::uint8_t callerData[64] = {};
    for (const CommandRow& row : kRows) {
        SDCommandPtr command = Built(row.kind, callerData, 0x12345678);
        ASSERT_TRUE(command) << row.name;
        EXPECT_EQ(DeviceBytes(*command), ExpectedDeviceBytes(row, 0x12345678)) << row.name;

        // The caller's pointer comes first and stays in the process; the whole
        // record is 44 + n bytes in a 32-bit process, 52 + n in a 64-bit one.
        const std::uint8_t* record = reinterpret_cast<const std::uint8_t*>(command.get());
        void* pointer = nullptr;
        std::memcpy(&pointer, record, sizeof pointer);
        EXPECT_EQ(pointer, callerData) << row.name;
        EXPECT_EQ(static_cast<const std::uint8_t*>(command->DeviceBuffer()), record + sizeof(void*));
        EXPECT_EQ(command->Data(), record + sizeof(void*) + kDataAt) << row.name;
    }
}

TEST(SDCommandRecord, WriteCarriesTheCallersBytesOrZeros) {
    const CommandRow& setChallenge = kRows[3];
    std::uint8_t challenge[8] = {1, 2, 3, 4, 5, 6, 7, 8};

    SDCommandPtr given = Built(kSetChallenge, challenge);
    given->LoadCallerData(given->Transfer());
    std::vector<std::uint8_t> expected = ExpectedDeviceBytes(setChallenge, 0);
    std::memcpy(&expected[kDataAt], challenge, sizeof challenge);
    EXPECT_EQ(DeviceBytes(*given), expected);

    SDCommandPtr none = Built(kSetChallenge, nullptr);
    none->LoadCallerData(none->Transfer());
    EXPECT_EQ(DeviceBytes(*none), ExpectedDeviceBytes(setChallenge, 0));

    // What the driver leaves in a write's data is not handed back.
    std::memset(given->Data(), 0xAA, 8);
    given->StoreCallerData(given->Transfer());
    EXPECT_EQ(challenge[0], 1);
}

TEST(SDCommandRecord, ReadHandsTheCardsBytesBackOnlyWhenStored) {
    std::uint8_t csd[16 + 4] = {};
    SDCommandPtr command = Built(kSendCsd, csd);
    const SDDataTransfer transfer = command->Transfer();
    command->LoadCallerData(transfer);
    EXPECT_EQ(command->Data()[0], 0) << "a read takes nothing from the caller";
    for (std::uint8_t i = 0; i < 16; ++i)
        command->Data()[i] = static_cast<std::uint8_t>(0xF0 + i);
    EXPECT_EQ(csd[15], 0);
    // A driver's answer may claim more data, or the other way: the bytes move as built.
    command->device.header.deviceDataBufferSize = 20;
    command->device.descriptor.transferDirection = kSDWriteToCard;
    command->StoreCallerData(transfer);
    EXPECT_EQ(csd[0], 0xF0);
    EXPECT_EQ(csd[15], 0xFF);
    EXPECT_EQ(csd[16], 0);

    // Without a pointer the card's bytes stay in the record, written nowhere.
    SDCommandPtr dropped = Built(kSendScr, nullptr);
    dropped->Data()[0] = 0x5A;
    dropped->StoreCallerData(dropped->Transfer());
    EXPECT_EQ(dropped->Data()[0], 0x5A);
}

TEST(SDCommandRecord, SizesOfTheLargestReadAndOfRecordsThatCannotBe) {
    // A read of 256 blocks asks 131,112 bytes of the driver each way, 131,116
    // from a 64-bit process.
    SDCommandPtr largest = AllocCommand(nullptr, CommandDataBytes(kSecureRead, 0));
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->Transfer().DeviceBytes(), sizeof(void*) == 8 ? 131116u : 131112u);
    EXPECT_EQ(CommandDataBytes(kSecureRead, 1), 512u);
    EXPECT_EQ(CommandDataBytes(kSecureWrite, 65535), 65535u * 512);
    EXPECT_EQ(CommandDataBytes(kGetMid, 3), 8u) << "single blocks ignore the count";

    EXPECT_FALSE(AllocCommand(nullptr, 0xFFFFFFFFu)) << "larger than any driver request";
    EXPECT_FALSE(FreeCommand(nullptr));
}

} // namespace
