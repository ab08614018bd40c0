// The DD functions of the stand-in: the cards' answers and the scripted ones.
#include "dd_calls.h"
#include "dd_functions.h"
#include "sim_fixture.h"

namespace {

constexpr std::uint32_t kHandleE = 0x105;

const char kCards[] =
    "disk 1 sectors 30000\n"
    "disk 2 sectors 7744512\n"
    "disk 2 write-protected\n"
    "drive E disk 1\n"
    "drive F disk 2\n"
    "drive F not-sd\n";

class DDTest : public SimTest {
protected:
    void SetUp() override {
        Resolve(m_init, "DDInit");
        Resolve(m_identify, "DDIdentify");
        Resolve(m_secureIdentify, "DDSecureIdentify");
        Resolve(m_chkSDCard, "DDChkSDCard");
        Resolve(m_enumSDDrive, "DDEnumSDDrive");
        Resolve(m_lockDrive, "DDLockDrive");
        Resolve(m_readPT, "DDReadPT");
        Resolve(m_writePT, "DDWritePT");
    }

    struct Identity {
        std::int32_t result;
        std::uint32_t totalSectors, second;
        std::uint16_t cylinders, heads, bytesPerSector, sectorsPerTrack;
    };
    Identity Identify(std::uint32_t handle) {
        Identity id = {};
        std::uint8_t seventh = 1, ninth = 1, tenth[8], eleventh[43];
        std::uint16_t eighth = 1;
        id.result = m_identify(&id.totalSectors, &id.second, &id.cylinders, &id.heads, &id.bytesPerSector,
                               &id.sectorsPerTrack, &seventh, &eighth, &ninth, tenth, eleventh, handle);
        if (id.result == 0) {
            EXPECT_EQ(seventh + eighth + ninth, 0);
        }
        return id;
    }

    DDInitFn m_init = nullptr;
    DDIdentifyFn m_identify = nullptr;
    DDSecureIdentifyFn m_secureIdentify = nullptr;
    DDChkSDCardFn m_chkSDCard = nullptr;
    DDEnumSDDriveFn m_enumSDDrive = nullptr;
    DDHandleFn m_lockDrive = nullptr;
    DDTransferFn m_readPT = nullptr;
    DDTransferFn m_writePT = nullptr;

private:
    template <typename Fn>
    void Resolve(Fn& slot, const char* name) {
        slot = HubFunction<Fn>(name);
        ASSERT_NE(slot, nullptr) << name;
    }
};

TEST_F(DDTest, CardsAnswerFromTheirDisks) {
    m_sim.Load(kCards);
    std::uint32_t handle = 0;
    EXPECT_EQ(m_init(&handle, 5), 0);
    EXPECT_EQ(handle, kHandleE);
    EXPECT_EQ(m_init(&handle, 7), kDDNoCard); // no G:

    // 30,000 sectors: a 16 MiB card's 2 heads of 32-sector tracks; 7,744,512: a 4,032 MiB card's 128 of 63.
    const Identity e = Identify(kHandleE);
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.totalSectors, 30000u);
    EXPECT_EQ(e.bytesPerSector, 512);
    EXPECT_EQ(e.heads, 2);
    EXPECT_EQ(e.sectorsPerTrack, 32);
    EXPECT_EQ(e.cylinders, 468); // 30,000 / 64, rounded down
    EXPECT_EQ(e.second, 128u);
    const Identity f = Identify(0x106);
    EXPECT_EQ(f.heads, 128);
    EXPECT_EQ(f.sectorsPerTrack, 63);
    EXPECT_EQ(Identify(0x107).result, kDDNoCard);

    std::uint32_t protectedSectors = 99;
    EXPECT_EQ(m_secureIdentify(&protectedSectors, kHandleE), 0);
    EXPECT_EQ(protectedSectors, 0u);

    struct Status {
        std::uint32_t drive;
        std::int32_t result;
        std::uint16_t status;
    };
    for (const Status& s : {Status{5, 0, kCardPresent}, Status{6, 0, kCardPresent | kCardWriteProtected},
                            Status{7, kDDNoCard, 0xEEEE}}) {
        std::uint16_t status = 0xEEEE;
        EXPECT_EQ(m_chkSDCard(s.drive, &status), s.result) << s.drive;
        EXPECT_EQ(status, s.status) << s.drive;
    }
    std::uint32_t mask = 0;
    EXPECT_EQ(m_enumSDDrive(&mask, 0), 0);
    EXPECT_EQ(mask, 1u << 5); // E: is drive 5; F: is not an SD drive
    const std::vector<std::string> expected = {"DDInit drive=5", "DDInit drive=7 -> 4481"};
    EXPECT_EQ(m_sim.Calls("DDInit"), expected);
}

TEST_F(DDTest, ScriptedAnswersForADrive) {
    m_sim.Load(std::string(kCards) +
               "hub drive E protected 40000 heads 128 spt 63 bytes-per-sector 1024 status 0x3\nhub mask 0x30\n"
               "hub DDInit handle 0\n");
    std::uint32_t handle = 1;
    EXPECT_EQ(m_init(&handle, 5), 0);
    EXPECT_EQ(handle, 0u);
    const Identity e = Identify(kHandleE);
    EXPECT_EQ(e.totalSectors, 15000u); // 30,000 sectors of 512 bytes
    EXPECT_EQ(e.bytesPerSector, 1024);
    EXPECT_EQ(e.heads, 128);
    EXPECT_EQ(e.sectorsPerTrack, 63);
    std::uint32_t protectedSectors = 0;
    EXPECT_EQ(m_secureIdentify(&protectedSectors, kHandleE), 0);
    EXPECT_EQ(protectedSectors, 40000u);
    std::uint16_t status = 0;
    EXPECT_EQ(m_chkSDCard(5, &status), 0);
    EXPECT_EQ(status, 3);
    std::uint32_t mask = 0;
    EXPECT_EQ(m_enumSDDrive(&mask, 0), 0);
    EXPECT_EQ(mask, 0x30u);
}

TEST_F(DDTest, TheProtectedAreaCountsTowardTheGeometryClass) {
    struct Case {
        std::uint32_t sectors;
        const char* answers; // the drive's hub answers
        std::uint16_t heads;
    };
    const Case cases[] = {
        {4128768, "", 64},                                     // 2,016 MiB exactly
        {4128768, "protected 1", 128},                         // one sector more
        {4128767, "protected 1 bytes-per-sector 1024", 128},   // one 1 KiB sector more
        {4294967295, "protected 2", 255},                      // the sum goes past 2^32 sectors
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sectors) + " " + c.answers);
        const std::string answers = *c.answers ? std::string("hub drive E ") + c.answers + "\n" : "";
        m_sim.Load("disk 1 sectors " + std::to_string(c.sectors) + "\ndrive E disk 1\n" + answers);
        const Identity e = Identify(kHandleE);
        EXPECT_EQ(e.result, 0);
        EXPECT_EQ(e.heads, c.heads);
        EXPECT_EQ(e.sectorsPerTrack, 63);
    }
}

TEST_F(DDTest, ScriptedResultsRunInOrderAndTheLastSticks) {
    m_sim.Load(std::string(kCards) + "hub DDIdentify results 0x1234 0\nhub DDLockDrive results 7 4102\n"
                                     "drive E held\n");
    EXPECT_EQ(Identify(kHandleE).result, 0x1234);
    EXPECT_EQ(Identify(kHandleE).result, 0);
    EXPECT_EQ(Identify(kHandleE).result, 0);
    EXPECT_EQ(m_lockDrive(kHandleE), 7);
    EXPECT_EQ(m_lockDrive(kHandleE), 4102);
    EXPECT_EQ(m_lockDrive(kHandleE), 4102);
    const std::vector<std::string> expected = {
        "DDIdentify handle=0x105 -> 0x1234", "DDIdentify handle=0x105",       "DDIdentify handle=0x105",
        "DDLockDrive handle=0x105 -> 7",     "DDLockDrive handle=0x105 -> 4102", "DDLockDrive handle=0x105 -> 4102",
    };
    EXPECT_EQ(m_sim.Log(), expected);

    // Unscripted, a held drive refuses the lock and a free one grants it.
    m_sim.Load(std::string(kCards) + "drive E held\n");
    EXPECT_EQ(m_lockDrive(kHandleE), kDDLockRefused);
    EXPECT_EQ(m_lockDrive(0x106), 0);
}

TEST_F(DDTest, TransfersLandOnTheDisk) {
    m_sim.Load(std::string(kCards) + "disk 1 pull-after-writes 2\n");
    std::vector<std::uint8_t> out = Pattern(2 * 512, 5), in(2 * 512);
    EXPECT_EQ(m_writePT(out.data(), 2, 100, kHandleE), 0);
    ASSERT_EQ(m_sim.ReadDisk(1, 100, 2, in.data()), 0);
    EXPECT_EQ(in, out);
    const std::vector<std::uint8_t> planted = Pattern(512, 77);
    ASSERT_EQ(m_sim.WriteDisk(1, 29999, 1, planted.data()), 0);
    std::vector<std::uint8_t> last(512);
    EXPECT_EQ(m_readPT(last.data(), 1, 29999, kHandleE), 0);
    EXPECT_EQ(last, planted);

    EXPECT_EQ(m_readPT(in.data(), 2, 29999, kHandleE), kDDOutOfRange);
    EXPECT_EQ(m_writePT(out.data(), 1, 0, 0x106), kDDWriteProtected);
    EXPECT_EQ(m_writePT(out.data(), 1, 0, 0x107), kDDNoCard);
    // The second write pulls the card.
    EXPECT_EQ(m_writePT(out.data(), 1, 0, kHandleE), 0);
    EXPECT_EQ(m_readPT(in.data(), 1, 0, kHandleE), kDDNoCard);
    std::uint16_t status = 0xEEEE;
    EXPECT_EQ(m_chkSDCard(5, &status), 0);
    EXPECT_EQ(status, 0);
    const std::vector<std::string> expected = {"DDWritePT first=100 count=2 handle=0x105",
                                               "DDWritePT first=0 count=1 handle=0x106 -> 4482",
                                               "DDWritePT first=0 count=1 handle=0x107 -> 4481",
                                               "DDWritePT first=0 count=1 handle=0x105"};
    EXPECT_EQ(m_sim.Calls("DDWritePT"), expected);
}

TEST_F(DDTest, MissingLibraryAndMissingFunctions) {
    m_sim.Load(std::string(kCards) + "hub missing DDReadPT\nlibrary missing\n");
    EXPECT_EQ(::GetProcAddress(m_sim.Library(), "DDReadPT"), nullptr);
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    EXPECT_NE(::GetProcAddress(m_sim.Library(), "DDWritePT"), nullptr);

    wchar_t own[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(m_sim.Library(), own, MAX_PATH);
    ASSERT_TRUE(length > 0 && length < MAX_PATH);
    EXPECT_EQ(::LoadLibraryExW(own, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), nullptr);
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(::LoadLibraryW(L"cardhub"), nullptr);
    UniqueModule other(::LoadLibraryW(L"kernel32.dll"));
    EXPECT_TRUE(other);

    const std::vector<std::string> lookups = {"GetProcAddress DDReadPT -> fail", "GetProcAddress DDWritePT"};
    EXPECT_EQ(m_sim.Calls("GetProcAddress"), lookups);
    const std::vector<std::string> loads = {"LoadLibraryExW " + Narrow(own) + " flags=0x8 -> fail",
                                            "LoadLibraryW cardhub -> fail", "LoadLibraryW kernel32.dll"};
    EXPECT_EQ(m_sim.Calls("LoadLibrary"), loads);
}

} // namespace
