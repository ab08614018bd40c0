// SD commands on a card's volume: the record a driver accepts, the card's
// registers as the card library reads them, and the data behind the security commands.
#include "sd_record.h"
#include "sim_fixture.h"

namespace {

const char kCard[] = "disk 1 sectors 30000\ndrive E disk 1\n";

class SdCommandTest : public SimTest {
protected:
    // Loads the card and opens its volume.
    void Insert(const std::string& lines) {
        m_volume.Reset();
        m_sim.Load(kCard + lines);
        m_volume = Open(L"\\\\.\\E:");
        ASSERT_TRUE(m_volume.IsValid());
        m_sim.ClearLog();
    }

    // A read command's data; fails the test when the card does not answer.
    std::vector<std::uint8_t> Read(const SdDescriptor& d, std::uint32_t bytes, std::uint32_t argument = 0) {
        std::vector<std::uint8_t> record = SdRecord(d, bytes, argument);
        DWORD returned = 0;
        EXPECT_EQ(SendRecord(m_volume.Get(), record, returned), NO_ERROR) << int(d.index);
        EXPECT_EQ(returned, record.size());
        return RecordData(record);
    }
    void Write(const SdDescriptor& d, const std::vector<std::uint8_t>& data) {
        std::vector<std::uint8_t> record = SdRecord(d, static_cast<std::uint32_t>(data.size()));
        std::copy(data.begin(), data.end(), record.begin() + kRecordBytes);
        DWORD returned = 0;
        EXPECT_EQ(SendRecord(m_volume.Get(), record, returned), NO_ERROR) << int(d.index);
    }
    // The error of a command with `bytes` of data.
    DWORD Refusal(const SdDescriptor& d, std::uint32_t bytes) {
        std::vector<std::uint8_t> record = SdRecord(d, bytes);
        DWORD returned = 0;
        return SendRecord(m_volume.Get(), record, returned);
    }

    UniqueHandle m_volume;
};

// The CSD fields as the card library takes them from SEND_CSD's bytes.
struct LibraryCsd {
    std::uint32_t structure, cSize, cSizeMult, readBlLen, sectorSize;

    bool operator==(const LibraryCsd& o) const {
        return structure == o.structure && cSize == o.cSize && cSizeMult == o.cSizeMult &&
               readBlLen == o.readBlLen && sectorSize == o.sectorSize;
    }
};

std::ostream& operator<<(std::ostream& out, const LibraryCsd& f) {
    return out << "structure " << f.structure << " C_SIZE " << f.cSize << " C_SIZE_MULT " << f.cSizeMult
               << " READ_BL_LEN " << f.readBlLen << " SECTOR_SIZE " << f.sectorSize;
}

// Version 2.0 by its own layout, anything else by version 1.0's.
LibraryCsd ReadCsdFields(const std::vector<std::uint8_t>& b) {
    LibraryCsd f;
    f.structure = b[14] >> 6;
    f.readBlLen = b[9] & 0x0F;
    f.sectorSize = (GetLE16(&b[3]) >> 7) & 0x7F;
    f.cSize = f.structure == 1 ? GetLE32(&b[5]) & 0x3FFFFF : (GetLE32(&b[6]) >> 6) & 0xFFF;
    f.cSizeMult = f.structure == 1 ? 0 : (GetLE16(&b[4]) >> 7) & 7;
    return f;
}

TEST_F(SdCommandTest, CsdBytesCarryTheCardsFieldsLeastSignificantFirst) {
    struct Case {
        const char* card;
        LibraryCsd fields;
    };
    const Case cases[] = {
        {"disk 1 csd 1.0 c-size 4095 c-size-mult 7 read-bl-len 10 sector-size 31", {0, 4095, 7, 10, 31}},
        {"disk 1 csd 1.0 read-bl-len 9 c-size-mult 0 c-size 1", {0, 1, 0, 9, 127}},
        {"disk 1 csd 2.0 c-size 15159", {1, 15159, 0, 9, 127}},
        {"disk 1 csd 2.0 c-size 65535", {1, 65535, 0, 9, 127}},
        {"disk 1 csd 2.0 c-size 122063 sector-size 0", {1, 122063, 0, 9, 0}}, // a 64 GB card
        {"disk 1 csd 2.0 c-size 0x3FFFFF", {1, 0x3FFFFF, 0, 9, 127}},
        // Without a csd line the CSD follows from the size the disk reports.
        {"", {0, 3749, 1, 9, 127}}, // 30000 sectors: 3750 units of 4 KiB
        {"disk 1 reports 3862528", {0, 3771, 7, 10, 127}},
        {"disk 1 reports 4194304", {0, 4095, 7, 10, 127}},
        {"disk 1 reports 4194305", {1, 4095, 0, 9, 127}},
        {"disk 1 reports 15523840", {1, 15159, 0, 9, 127}},
        {"disk 1 reports 124993536", {1, 122063, 0, 9, 127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        Insert(c.card);
        const std::vector<std::uint8_t> csd = Read(kSendCsd, 16);
        EXPECT_EQ(ReadCsdFields(csd), c.fields);
        EXPECT_EQ(csd[15], 0);
    }
    EXPECT_EQ(m_sim.Log(),
              std::vector<std::string>{"SDCommand volume:E index=9 class=0 dir=1 type=1 arg=0x00000000 bytes=16"});
}

TEST_F(SdCommandTest, AReservedCsdStructureChangesOnlyThatField) {
    for (const char* card : {"disk 1 reports 4194304", "disk 1 csd 2.0 c-size 15159"}) {
        for (const std::uint8_t structure : {2, 3}) {
            SCOPED_TRACE(std::string(card) + " structure " + std::to_string(structure));
            Insert(card);
            std::vector<std::uint8_t> expected = Read(kSendCsd, 16);
            expected[14] = static_cast<std::uint8_t>((expected[14] & 0x3F) | (structure << 6));
            Insert(std::string(card) + "\ndisk 1 csd structure " + std::to_string(structure));
            EXPECT_EQ(Read(kSendCsd, 16), expected);
        }
    }
}

TEST_F(SdCommandTest, SdStatusHoldsTheProtectedAreaInTheCardsOrder) {
    struct Case {
        const char* card;
        std::uint8_t area[4]; // bytes 4 to 7
    };
    const Case cases[] = {
        {"", {0, 0, 0, 0}},
        {"disk 1 sd-status protected-area 0x00012345", {0x00, 0x01, 0x23, 0x45}},
        {"disk 1 sd-status protected-area 4294967295", {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        Insert(c.card);
        const std::vector<std::uint8_t> status = Read(kSdStatus, 64);
        ASSERT_EQ(status.size(), 64u);
        EXPECT_EQ(std::vector<std::uint8_t>(status.begin() + 4, status.begin() + 8),
                  std::vector<std::uint8_t>(c.area, c.area + 4));
    }
}

TEST_F(SdCommandTest, ScrAnswersUnlessTheCardHasNone) {
    Insert("");
    EXPECT_EQ(Read(kSendScr, 8).size(), 8u);
    Insert("disk 1 scr none");
    EXPECT_EQ(Refusal(kSendScr, 8), DWORD(ERROR_SEM_TIMEOUT));
    // The card is still there for other commands.
    EXPECT_EQ(Refusal(kSendCsd, 16), NO_ERROR);
    EXPECT_EQ(m_sim.Log()[0], "SDCommand volume:E index=51 class=1 dir=1 type=2 arg=0x00000000 bytes=8 -> fail");
}

TEST_F(SdCommandTest, AMalformedRecordIsRefusedAsADriverWould) {
    using Change = void (*)(std::vector<std::uint8_t>&);
    struct Case {
        const char* fault;
        Change change;
        DWORD outShort = 0; // the answer buffer this much smaller than the record
    };
    const Case cases[] = {
        {"header-size=24", [](std::vector<std::uint8_t>& r) { PutLE16(&r[0], 24); }},
        {"flags=1", [](std::vector<std::uint8_t>& r) { PutLE16(&r[2], 1); }},
        {"command=2", [](std::vector<std::uint8_t>& r) { PutLE32(&r[4], 2); }},
        {"protocol-size=16", [](std::vector<std::uint8_t>& r) { PutLE16(&r[8], 16); }},
        {"alignment-byte=10", [](std::vector<std::uint8_t>& r) { r[10] = 1; }},
        {"alignment-byte=11", [](std::vector<std::uint8_t>& r) { r[11] = 0x80; }},
        {"alignment-byte=22", [](std::vector<std::uint8_t>& r) { r[22] = 1; }},
        {"data-size=32", [](std::vector<std::uint8_t>& r) { PutLE32(&r[12], 32); }},
        {"data-size=16", [](std::vector<std::uint8_t>& r) { r.resize(r.size() + 4); }},
        {"class=1", [](std::vector<std::uint8_t>& r) { PutLE32(&r[24], 1); }},
        {"dir=2", [](std::vector<std::uint8_t>& r) { PutLE32(&r[28], 2); }},
        {"type=2", [](std::vector<std::uint8_t>& r) { PutLE32(&r[32], 2); }},
        {"response=2", [](std::vector<std::uint8_t>& r) { PutLE32(&r[36], 2); }},
        {"bytes=64", [](std::vector<std::uint8_t>& r) { r = SdRecord(kSendCsd, 64); }},
        {"bytes=100", [](std::vector<std::uint8_t>& r) { r = SdRecord(kSecureRead, 100); }},
        {"bytes=0", [](std::vector<std::uint8_t>& r) { r = SdRecord(kReadMkb, 0); }},
        {"bytes=512", [](std::vector<std::uint8_t>& r) { r = SdRecord(kGetMid, 512); }},
        {"out=52", [](std::vector<std::uint8_t>&) {}, 4},
        {"in=36", [](std::vector<std::uint8_t>& r) { r.resize(36); }},
    };
    Insert("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        m_sim.ClearLog();
        std::vector<std::uint8_t> record = SdRecord(kSendCsd, 16);
        c.change(record);
        const std::vector<std::uint8_t> sent = record;
        DWORD returned = 0;
        EXPECT_EQ(SendRecord(m_volume.Get(), record, returned, static_cast<DWORD>(record.size()) - c.outShort),
                  DWORD(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(returned, 0u);
        EXPECT_EQ(record, sent);
        ASSERT_EQ(m_sim.Log().size(), 1u);
        const std::string line = m_sim.Log()[0];
        EXPECT_EQ(line.substr(line.find(" malformed ")), std::string(" malformed ") + c.fault + " -> fail");
    }
    EXPECT_EQ(m_sim.Log()[0], "SDCommand volume:E malformed in=36 -> fail");
    // The same record well formed is answered.
    EXPECT_EQ(Refusal(kSendCsd, 16), NO_ERROR);
}

TEST_F(SdCommandTest, ReadsGiveTheAreasFillAndWritesReplaceIt) {
    Insert("disk 1 sd-data mid bytes 0011223344556677\n"
           "disk 1 sd-data mkb pattern 0xF0\n"
           "disk 1 sd-data response bytes AABB");
    const auto pattern = [](std::size_t bytes, std::uint8_t seed, std::size_t from = 0) {
        std::vector<std::uint8_t> data(bytes);
        for (std::size_t i = 0; i < bytes; ++i)
            data[i] = static_cast<std::uint8_t>(seed + from + i);
        return data;
    };
    struct Case {
        SdDescriptor command;
        std::uint32_t bytes;
        std::vector<std::uint8_t> data;
    };
    std::vector<std::uint8_t> response = {0xAA, 0xBB};
    const std::vector<std::uint8_t> rest = pattern(6, 48, 2);
    response.insert(response.end(), rest.begin(), rest.end());
    const Case cases[] = {
        {kSecureRead, 512, pattern(512, 18)},   // each area's own pattern unless the scenario gives one
        {kGetChallenge, 8, pattern(8, 46)},
        {kGetMid, 8, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}},
        {kReadMkb, 1024, pattern(1024, 0xF0)},
        {kReadMkb, 131072, pattern(131072, 0xF0)}, // a count of 0 in the card library
        {kGetResponse, 8, response},            // the given bytes, then the pattern
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.command.index));
        EXPECT_EQ(Read(c.command, c.bytes), c.data);
    }

    // What a write moved comes back from the area's read, until the scenario refills the area.
    const std::vector<std::uint8_t> secure = Pattern(1024, 5);
    const std::vector<std::uint8_t> challenge = Pattern(8, 77);
    Write(kSecureWrite, secure);
    Write(kSetChallenge, challenge);
    Write(kSetResponse, Pattern(8, 99));
    std::vector<std::uint8_t> more = secure;
    const std::vector<std::uint8_t> after = pattern(512, 18, 1024);
    more.insert(more.end(), after.begin(), after.end());
    EXPECT_EQ(Read(kSecureRead, 1536), more);
    EXPECT_EQ(Read(kGetChallenge, 8), challenge);
    EXPECT_EQ(Read(kGetResponse, 8), Pattern(8, 99));
    m_sim.Control("disk 1 scr none\ndisk 1 sd-data challenge pattern 0x10");
    EXPECT_EQ(Read(kSecureRead, 1024), secure);
    EXPECT_EQ(Read(kGetResponse, 8), Pattern(8, 99)); // its fill is the one it had
    EXPECT_EQ(Read(kGetChallenge, 8), pattern(8, 0x10));
}

TEST_F(SdCommandTest, TheDriverCanClaimAnotherSizeOrDirectionInItsAnswer) {
    Insert("");
    const std::vector<std::uint8_t> csd = Read(kSendCsd, 16);
    Insert("disk 1 sd-answer-header 9 data-size 4096\ndisk 1 sd-answer-header 9 direction write\n"
           "disk 1 sd-answer-header 45 direction read");
    // The card's CSD as always, behind the header the driver made up.
    std::vector<std::uint8_t> record = SdRecord(kSendCsd, 16);
    std::vector<std::uint8_t> expected = record;
    PutLE32(&expected[12], 4096);
    PutLE32(&expected[28], 2);
    std::copy(csd.begin(), csd.end(), expected.begin() + kRecordBytes);
    DWORD returned = 0;
    ASSERT_EQ(SendRecord(m_volume.Get(), record, returned), NO_ERROR);
    EXPECT_EQ(returned, record.size());
    EXPECT_EQ(record, expected);
    // A write still reaches the card; only its answer claims a read.
    const std::vector<std::uint8_t> challenge = Pattern(8, 3);
    record = SdRecord(kSetChallenge, 8);
    std::copy(challenge.begin(), challenge.end(), record.begin() + kRecordBytes);
    expected = record;
    PutLE32(&expected[28], 1);
    ASSERT_EQ(SendRecord(m_volume.Get(), record, returned), NO_ERROR);
    EXPECT_EQ(record, expected);
    EXPECT_EQ(Read(kGetChallenge, 8), challenge);
}

TEST_F(SdCommandTest, EachCommandIsLoggedWithItsArgument) {
    Insert("");
    Read(kReadMkb, 1024, 0x02050100);
    Write(kSecureWrite, std::vector<std::uint8_t>(512 * 3));
    Read(kSendScr, 8);
    const std::vector<std::string> expected = {
        "SDCommand volume:E index=43 class=1 dir=1 type=4 arg=0x02050100 bytes=1024",
        "SDCommand volume:E index=25 class=1 dir=2 type=4 arg=0x00000000 bytes=1536",
        "SDCommand volume:E index=51 class=1 dir=1 type=2 arg=0x00000000 bytes=8",
    };
    EXPECT_EQ(m_sim.Log(), expected);
}

TEST_F(SdCommandTest, CommandsFailOnDemandAndOffTheSdBus) {
    struct Case {
        const char* card;
        const char* outcomes; // SEND_SCR, SEND_CSD, SEND_SCR, SEND_SCR: '.' answered, else the error's letter
    };
    // F failed on demand, T timed out, I not a request the driver knows, N no card
    const Case cases[] = {
        {"fail IOCTL_SFFDISK_DEVICE_COMMAND index 51 times 1", "F..."},
        {"fail IOCTL_SFFDISK_DEVICE_COMMAND volume after 2", "..FF"},
        {"fail IOCTL_SFFDISK_DEVICE_COMMAND index 9", ".F.."},
        {"disk 1 scr none", "T.TT"},
        {"disk 1 bus usb", "IIII"},
        {"disk 1 pull-after-writes 0", "NNNN"},
    };
    const auto letter = [](DWORD error) {
        switch (error) {
        case NO_ERROR: return '.';
        case ERROR_IO_DEVICE: return 'F';
        case ERROR_SEM_TIMEOUT: return 'T';
        case ERROR_INVALID_FUNCTION: return 'I';
        case ERROR_NOT_READY: return 'N';
        default: return '?';
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        Insert(c.card);
        std::string seen;
        for (const SdDescriptor& d : {kSendScr, kSendCsd, kSendScr, kSendScr})
            seen += letter(Refusal(d, d.index == kSendCsd.index ? 16 : 8));
        EXPECT_EQ(seen, c.outcomes);
    }
    // A reader off the SD bus does not know the request, whatever the record; the
    // physical drive does not take it; a command the card does not know times out.
    Insert("disk 1 bus usb");
    EXPECT_EQ(Refusal(kSendCsd, 64), DWORD(ERROR_INVALID_FUNCTION));
    Insert("");
    const UniqueHandle disk = Open(L"\\\\.\\PhysicalDrive1");
    std::vector<std::uint8_t> record = SdRecord(kSendCsd, 16);
    DWORD returned = 0;
    EXPECT_EQ(SendRecord(disk.Get(), record, returned), DWORD(ERROR_INVALID_FUNCTION));
    EXPECT_EQ(Refusal(SdDescriptor{17, 0, 1, 2, 2}, 512), DWORD(ERROR_SEM_TIMEOUT));
    EXPECT_EQ(m_sim.Calls("SDCommand disk:1"),
              std::vector<std::string>{
                  "SDCommand disk:1 index=9 class=0 dir=1 type=1 arg=0x00000000 bytes=16 -> fail"});
}

} // namespace
