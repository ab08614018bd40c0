// Identification asks SEND_CSD, then SD_STATUS, and stops at the first refusal
// or at a CSD structure of no known layout.
#include <gtest/gtest.h>

#include <vector>

#include "card_registers.h"
#include "csd_image.h"
#include "recording_control.h"

namespace {

TEST(CardRegisters, StopsAtTheFirstRefusalOrUnknownStructure) {
    struct Case {
        const char* name;
        std::uint32_t structure;
        std::set<std::uint8_t> refused;
        std::int32_t result;
        std::vector<std::uint8_t> sent;
    };
    const Case cases[] = {
        {"version 2.0", 1, {}, DD_SUCCESS, {9, 13}},
        {"version 1.0", 0, {}, DD_SUCCESS, {9, 13}},
        {"structure 2", 2, {}, DD_ERR_IO, {9}},
        {"structure 3", 3, {}, DD_ERR_IO, {9}},
        {"SEND_CSD refused", 1, {9}, DD_ERR_IO, {9}},
        {"SD_STATUS refused", 1, {13}, DD_ERR_IO, {9, 13}},
    };
    for (const Case& c : cases) {
        RecordingControl control;
        CsdImage csd = CsdImage::Version2(15159, 127);
        csd.Set(127, 126, c.structure);
        control.cardData[9].assign(csd.bytes, csd.bytes + kCsdBytes);
        std::uint8_t status[kSdStatusBytes] = {};
        PutProtectedAreaSize(status, 0x00012345);
        control.cardData[13].assign(status, status + kSdStatusBytes);
        control.refused = c.refused;

        CsdFields fields = {};
        std::uint32_t protectedAreaSize = 0;
        EXPECT_EQ(ReadCardRegisters(control, fields, protectedAreaSize), c.result) << c.name;
        EXPECT_EQ(control.SentIndexes(), c.sent) << c.name;
        if (c.result == DD_SUCCESS) {
            EXPECT_EQ(fields.structure, c.structure) << c.name;
            EXPECT_EQ(protectedAreaSize, 0x00012345u) << c.name;
        } else {
            EXPECT_EQ(protectedAreaSize, 0u) << c.name << ": nothing is reported of a refused card";
        }
    }
}

} // namespace
