#include "device_fixture.h"

namespace {

class OpenCardTest : public DeviceTest {
protected:
    std::unique_ptr<SDDrive> Create(const std::string& scenario) {
        Load(scenario);
        m_manager = std::make_unique<SDDeviceManager>();
        return CreateDrive(*m_manager, kDriveE);
    }
};

TEST_F(OpenCardTest, IdentificationFailures) {
    struct Case {
        const char* script;
        std::int32_t location, code;
        std::vector<std::string> ddCalls;
    };
    const Case cases[] = {
        {"hub DDInit results 0x1100", 114, 0x1100, {"DDInit drive=5 -> 0x1100"}},
        {"hub DDInit handle 0", 278, 0xFF00, {"DDInit drive=5"}},
        {"hub DDIdentify results 0x1101", 137, 0x1101,
         {"DDInit drive=5", "DDIdentify handle=0x105 -> 0x1101", "DDIdentify handle=0x105 -> 0x1101",
          "DDFini handle=0x105"}},
        {"hub DDSecureIdentify results 0x1102", 200, 0x1102,
         {"DDInit drive=5", "DDIdentify handle=0x105", "DDSecureIdentify handle=0x105 -> 0x1102",
          "DDFini handle=0x105"}},
        // A failing DDFini while cleaning up replaces the identification error.
        {"hub DDIdentify results 0x1101\nhub DDFini results 0x1103", 120, 0x1103,
         {"DDInit drive=5", "DDIdentify handle=0x105 -> 0x1101", "DDIdentify handle=0x105 -> 0x1101",
          "DDFini handle=0x105 -> 0x1103"}},
        // The NT drive keeps no DD handle: DDFini right after identifying.
        {"hub DDFini results 0x1104", 120, 0x1104,
         {"DDInit drive=5", "DDIdentify handle=0x105", "DDSecureIdentify handle=0x105",
          "DDFini handle=0x105 -> 0x1104"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_TRUE(ThrowsError([&] { Create(Card(30000) + c.script); }, 0, c.location, c.code));
        std::vector<std::string> dd;
        for (const std::string& line : Calls("DD"))
            if (line.rfind("DDSys", 0) != 0)
                dd.push_back(line);
        EXPECT_EQ(dd, c.ddCalls);
        // Nothing was opened for writing.
        EXPECT_TRUE(Calls("CreateFileW").empty());
    }
}

TEST_F(OpenCardTest, IdentifiedCardInformation) {
    const auto drive = Create(Card(30000) + "hub drive E protected 1234 heads 4 spt 16");
    ASSERT_NE(drive, nullptr);
    const SDCardInfo* card = drive->CardInfo();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->totalSectors, 30000u);
    EXPECT_EQ(card->protectedSectors, 1234u);
    EXPECT_EQ(card->heads, 4);
    EXPECT_EQ(card->sectorsPerTrack, 16);
    EXPECT_EQ(card->bytesPerSector, 512);
}

TEST_F(OpenCardTest, LargerSectorsAreRescaledTo512) {
    // On 9x the identified size stands; the NT drive takes the disk's size.
    const auto drive = Create(Card(60000, "9x 4 10 2222") +
                              "hub drive E bytes-per-sector 1024 protected 500 heads 4 spt 32");
    ASSERT_NE(drive, nullptr);
    const SDCardInfo* card = drive->CardInfo();
    EXPECT_EQ(card->bytesPerSector, 512);
    EXPECT_EQ(card->totalSectors, 60000u);  // 30,000 of 1,024 bytes
    EXPECT_EQ(card->protectedSectors, 1000u);
}

TEST_F(OpenCardTest, CardsWithoutGeometryAreRefused) {
    struct Case {
        std::string scenario;
        bool refused;
    };
    const Case cases[] = {
        {Card(30000) + "hub drive E heads 0", true},
        {Card(30000, "9x 4 10 2222") + "hub drive E spt 0", true},
        // FAT32 cards get their geometry from the NT drive itself.
        {Card(4153345) + "hub drive E heads 0 spt 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        if (c.refused) {
            EXPECT_TRUE(ThrowsError([&] { Create(c.scenario); }, 0, kLocNoGeometry, 0xFF00));
        } else {
            EXPECT_NE(Create(c.scenario), nullptr);
        }
    }
}

} // namespace
