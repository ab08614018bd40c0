// DDReadPT and DDWritePT: sectors of the whole physical drive, past 4 GiB
// too, and the dismount before every write.
#include "machine_fixture.h"
#include "sector.h"

namespace {

// Sparse: 9,000,000 sectors reach beyond the 8,388,608 of 4 GiB. E: holds
// the second disk, so that its physical drive is the one behind its volume.
const char kLargeCard[] = "disk 1 sectors 30000\ndisk 2 sectors 9000000\ndrive D disk 1\ndrive E disk 2\n";

const char kDismount[] = "DeviceIoControl volume:E FSCTL_DISMOUNT_VOLUME";

std::string TransferLine(const char* call, std::uint64_t sector, std::uint32_t sectors) {
    return std::string(call) + " disk:2 offset=" + std::to_string(sector * kSectorBytes) +
           " bytes=" + std::to_string(sectors * kSectorBytes);
}
std::string SeekLine(std::uint64_t sector) {
    return "SetFilePointer disk:2 offset=" + std::to_string(sector * kSectorBytes);
}

class SectorTransfer : public CardLinkOnMachine {};

TEST_F(SectorTransfer, WhatIsWrittenLandsWhereItIsReadFrom) {
    struct Case {
        std::uint32_t first;
        std::uint32_t count;   // as passed: only its low 16 bits count, and 0 means 256
        std::uint32_t sectors; // what moves
    };
    const Case cases[] = {
        {0, 1, 1},
        {8388607, 3, 3},         // across the 4 GiB line
        {8388608, 2, 2},         // at 4 GiB: the high part of the offset is 1
        {8999744, 0, 256},       // up to the card's end
        {4000000, 0x10000, 256}, // the count's low 16 bits are 0
        {4000000, 0x10002, 2},
    };
    Start(kLargeCard);
    const std::uint32_t handle = OpenHandle(kDriveE);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " count " + std::to_string(c.count));
        const std::size_t bytes = std::size_t(c.sectors) * kSectorBytes;
        // What the card holds arrives in the buffer, and nothing past the sectors read.
        const std::vector<std::uint8_t> held = Pattern(bytes, static_cast<std::uint8_t>(c.first), 7);
        ASSERT_EQ(m_sim.WriteDisk(2, c.first, c.sectors, held.data()), 0);
        m_sim.ClearLog();
        std::vector<std::uint8_t> in(bytes + kSectorBytes, kGuard);
        EXPECT_EQ(Call("DDReadPT", {Arg(in.data()), c.count, c.first, handle}), DD_SUCCESS);
        EXPECT_EQ(std::vector<std::uint8_t>(in.begin(), in.begin() + bytes), held);
        EXPECT_EQ(std::vector<std::uint8_t>(in.begin() + bytes, in.end()),
                  std::vector<std::uint8_t>(kSectorBytes, kGuard));

        const std::vector<std::uint8_t> out = Pattern(bytes, static_cast<std::uint8_t>(c.first), 3);
        EXPECT_EQ(Call("DDWritePT", {Arg(out.data()), c.count, c.first, handle}), DD_SUCCESS);
        std::vector<std::uint8_t> onCard(bytes);
        ASSERT_EQ(m_sim.ReadDisk(2, c.first, c.sectors, onCard.data()), 0);
        EXPECT_EQ(onCard, out);

        const std::vector<std::string> expected = {
            SeekLine(c.first), TransferLine("ReadFile", c.first, c.sectors),
            kDismount,       SeekLine(c.first), TransferLine("WriteFile", c.first, c.sectors),
        };
        EXPECT_EQ(m_sim.Log(), expected);
    }
}

TEST_F(SectorTransfer, EveryWriteDismountsTheVolumeFirst) {
    constexpr std::uint32_t kFirst = 8388608;
    struct Case {
        const char* change; // to the machine, once the handle is open
        const char* call;
        std::int32_t result;
        std::vector<std::string> log;
    };
    const std::string seek = SeekLine(kFirst);
    const std::string write = TransferLine("WriteFile", kFirst, 1), read = TransferLine("ReadFile", kFirst, 1);
    const Case cases[] = {
        {"fail WriteFile", "DDWritePT", DD_ERR_IO, {kDismount, seek, write + " -> fail"}},
        {"fail SetFilePointer", "DDWritePT", DD_ERR_IO, {kDismount, seek + " -> fail"}},
        {"disk 2 write-protected", "DDWritePT", DD_ERR_IO, {kDismount, seek, write + " -> fail"}},
        {"disk 2 pull-after-writes 0", "DDWritePT", DD_ERR_IO, {kDismount, seek, write + " -> fail"}},
        // A volume that cannot be dismounted is written all the same.
        {"fail FSCTL_DISMOUNT_VOLUME", "DDWritePT", DD_SUCCESS, {std::string(kDismount) + " -> fail", seek, write}},
        {"fail ReadFile", "DDReadPT", DD_ERR_IO, {seek, read + " -> fail"}},
        {"fail SetFilePointer", "DDReadPT", DD_ERR_IO, {seek + " -> fail"}},
        {"disk 2 pull-after-writes 0", "DDReadPT", DD_ERR_IO, {seek, read + " -> fail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + c.change);
        Start(kLargeCard);
        const std::uint32_t handle = OpenHandle(kDriveE);
        m_sim.Control(c.change);
        m_sim.ClearLog();
        std::vector<std::uint8_t> sector = Pattern(kSectorBytes, 1);
        EXPECT_EQ(Call(c.call, {Arg(sector.data()), 1, kFirst, handle}), c.result);
        EXPECT_EQ(m_sim.Log(), c.log);
        // The handle stays open after a failure.
        EXPECT_EQ(Call("DDFini", {handle}), DD_SUCCESS);
        ASSERT_EQ(Call("DDSysFini", {}), DD_SUCCESS);
    }
}

} // namespace
