// The security commands reach the card with their data length and argument.
#include <gtest/gtest.h>

#include <cstddef>

#include "le_bytes.h"
#include "recording_control.h"
#include "send_sd_command.h"

namespace {

// Where the descriptor and the data lie in this process's record.
constexpr std::size_t kDescriptorAt = offsetof(SDDeviceCommand, descriptor);
constexpr std::size_t kDataAt = sizeof(SDDeviceCommand);

TEST(SendSDCommand, ReadMkbPacksCountByteAndWordIntoTheArgument) {
    struct Case {
        std::uint16_t count;
        std::uint8_t argumentByte;
        std::uint16_t argumentWord;
        std::uint32_t argument, dataBytes;
    };
    const Case cases[] = {
        {2, 5, 0x0100, 0x02050100, 1024},
        {0, 5, 0x0100, 0x00050100, 131072}, // count 0 reads 256 blocks, its top byte stays 0
        {0x1FF, 0xAB, 0xCDEF, 0xFFABCDEF, 0x1FF * 512}, // only the count's low byte is sent
    };
    for (const Case& c : cases) {
        RecordingControl control;
        std::vector<std::uint8_t> buffer(c.dataBytes);
        EXPECT_EQ(SendSDCommand(control, kReadMkb, buffer.data(), c.count,
                                ReadMkbArgument(c.count, c.argumentByte, c.argumentWord)),
                  DD_SUCCESS);
        ASSERT_EQ(control.sent.size(), 1u);
        const std::uint8_t* record = control.sent[0].data();
        EXPECT_EQ(GetLE32(record + 16), c.argument) << c.count;
        EXPECT_EQ(GetLE32(record + 12), c.dataBytes) << c.count;
        EXPECT_EQ(control.sent[0].size(), kDataAt + c.dataBytes) << c.count;
        EXPECT_EQ(record[kDescriptorAt], 43);
    }
}

TEST(SendSDCommand, ReadsFillTheCallersBufferAndRefusalsPassThrough) {
    RecordingControl control;
    control.cardData[44] = {0x4D, 0x49, 0x44, 1, 2, 3, 4, 5};
    std::uint8_t mid[8] = {};
    EXPECT_EQ(SendSDCommand(control, kGetMid, mid), DD_SUCCESS);
    EXPECT_EQ(std::vector<std::uint8_t>(mid, mid + 8), control.cardData[44]);

    control.refused.insert(45);
    std::uint8_t challenge[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(SendSDCommand(control, kSetChallenge, challenge), DD_ERR_IO);
    // The write left the caller's bytes in the record sent.
    EXPECT_EQ(control.sent.back()[kDataAt], 9);
}

} // namespace
