// The silent format as shipped: Cardwell.exe /s X: against a simulated machine,
// judged by its exit code, the call log and the card images.
#include <shlobj.h>

#include <cstdlib>

#include "cardwell_fixture.h"
#include "le_bytes.h"
#include "program_run.h"
#include "test_files.h"
#include "text.h"

namespace {

// What a run leaves on the card in E:.
enum class CardAfter {
    kFormatted,
    kUntouched,
    kNeverReached, // the library was never loaded: no log either
};

struct ExitCase {
    const char* name;
    const char* system;
    const char* lines;
    const wchar_t* arguments;
    DWORD code;
    CardAfter card;
};

const ExitCase kExitCases[] = {
    {"VolumeUnreadableAfterwards", "nt 10 0 19045", "fail GetVolumeInformationW\n", L"/s e:", 1, CardAfter::kFormatted},
    // Only write protection stops a card; the present bit is not asked.
    {"PresentBitClear", "nt 10 0 19045", "hub drive E status 0\n", L"/s e:", 0, CardAfter::kFormatted},
    {"NoDriveNamed", "nt 10 0 19045", "", L"/s", 128, CardAfter::kNeverReached},
    {"CardCheckFails", "nt 10 0 19045", "hub DDChkSDCard results 0x1200\n", L"/s e:", 128, CardAfter::kUntouched},
    {"WriteProtected", "nt 10 0 19045", "disk 1 write-protected\n", L"/s e:", 129, CardAfter::kUntouched},
    {"NoDriveObjectOnNt4", "nt 4 0 1381", "", L"/s e:", 130, CardAfter::kUntouched},
    {"LockRefused", "nt 10 0 19045", "drive E held\n", L"/s e:", 131, CardAfter::kUntouched},
};

class SilentExitTest : public CardwellTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(SilentExitTest, ExitCodeAndCard) {
    const ExitCase& c = GetParam();
    const CardImage card = Card(L"card.img");
    const std::uint64_t before = card.Digest();
    ASSERT_NE(before, 0u);

    EXPECT_EQ(RunCardwell(c.arguments, Scenario(CardIn('E', 1, card) + c.lines, c.system)), c.code);

    switch (c.card) {
    case CardAfter::kFormatted:
        EXPECT_NE(card.Digest(), before);
        EXPECT_FALSE(Calls("WriteFile disk:1").empty());
        break;
    case CardAfter::kUntouched:
        EXPECT_EQ(card.Digest(), before);
        EXPECT_TRUE(LogWritten());
        EXPECT_TRUE(NothingWritten());
        break;
    case CardAfter::kNeverReached:
        EXPECT_EQ(card.Digest(), before);
        EXPECT_FALSE(LogWritten());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Silent, SilentExitTest, ::testing::ValuesIn(kExitCases),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return info.param.name; });

// Two cards: D: holds disk 2, E: disk 1.
struct ArgumentCase {
    const char* name;
    const wchar_t* arguments;
    DWORD code;
    char formatted; // the drive whose card was formatted, or 0 for none
};

const ArgumentCase kArgumentCases[] = {
    {"UpperCaseSwitch", L"/S e:", 0, 'E'},
    {"DriveBeforeSwitch", L"e: /s", 0, 'E'},
    {"UpperCaseDrive", L"/s E:", 0, 'E'},
    {"LastDriveWins", L"/s d: e:", 0, 'E'},
    {"LastDriveWinsEitherWay", L"/s e: d:", 0, 'D'},
    {"RootPathIgnored", L"/s d: e:\\", 0, 'D'},
    {"DoubledLetterIgnored", L"/s d: ee", 0, 'D'},
    {"DigitDriveIgnored", L"/s d: 1:", 0, 'D'},
    {"OnlyMalformedDrives", L"/s e:\\ ee 1:", 128, 0},
};

class SilentArgumentsTest : public CardwellTest, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(SilentArgumentsTest, FormatsTheNamedCardOnly) {
    const ArgumentCase& c = GetParam();
    struct Slot {
        char letter;
        int disk;
        CardImage image;
        std::uint64_t before;
    };
    Slot slots[] = {{'D', 2, Card(L"d.img"), 0}, {'E', 1, Card(L"e.img"), 0}};
    std::string lines;
    for (Slot& slot : slots) {
        slot.before = slot.image.Digest();
        ASSERT_NE(slot.before, 0u);
        lines += CardIn(slot.letter, slot.disk, slot.image);
    }

    EXPECT_EQ(RunCardwell(c.arguments, Scenario(lines)), c.code);

    EXPECT_EQ(LogWritten(), c.formatted != 0);
    for (const Slot& slot : slots) {
        const bool formatted = slot.letter == c.formatted;
        EXPECT_EQ(slot.image.Digest() != slot.before, formatted) << slot.letter << ':';
        EXPECT_EQ(Calls("WriteFile disk:" + std::to_string(slot.disk)).empty(), !formatted) << slot.letter << ':';
    }
}

INSTANTIATE_TEST_SUITE_P(Silent, SilentArgumentsTest, ::testing::ValuesIn(kArgumentCases),
                         [](const ::testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; });

// What follows the format's last write: the drive released, the shell told,
// the new volume read with critical-error boxes off, the library finished.
struct FinishCase {
    const char* name;
    char letter; // the drive that holds disk 1
    const char* lines;
    DWORD code;
    bool volumeReads;
    bool libraryFinishes;
};

const FinishCase kFinishCases[] = {
    {"Formatted", 'E', "", 0, true, true},
    {"OtherDriveLetter", 'D', "", 0, true, true},
    {"VolumeUnreadable", 'E', "fail GetVolumeInformationW\n", 1, false, true},
    {"LibraryRefusesToFinish", 'E', "hub DDSysFini results 0x1300\n", 130, true, false},
};

std::vector<std::string> ExpectedFinish(const FinishCase& c) {
    const std::string volume = std::string("volume:") + c.letter;
    const std::string root = std::string(1, c.letter) + ":\\";
    std::vector<std::string> calls = {
        "DeviceIoControl disk:1 IOCTL_DISK_UPDATE_PROPERTIES",
        "DeviceIoControl " + volume + " FSCTL_DISMOUNT_VOLUME",
        "DeviceIoControl " + volume + " FSCTL_UNLOCK_VOLUME",
        "DeviceIoControl disk:1 FSCTL_UNLOCK_VOLUME",
        "CloseHandle " + volume,
        "CloseHandle disk:1",
        "SHChangeNotify " + Hex(SHCNE_DRIVEREMOVED) + " " + root,
        "SHChangeNotify " + Hex(SHCNE_DRIVEADD) + " " + root,
        "SetErrorMode " + Hex(SEM_FAILCRITICALERRORS),
        "GetVolumeInformationW " + root + (c.volumeReads ? "" : " -> fail"),
        "SetErrorMode 0x0",
    };
    if (c.libraryFinishes) {
        calls.push_back("DDSysFini");
        calls.push_back("FreeLibrary CARDHUB.DLL");
    } else {
        calls.push_back("DDSysFini -> 0x1300"); // and the library stays loaded
    }
    return calls;
}

class SilentFinishTest : public CardwellTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(SilentFinishTest, CallsAfterTheLastWrite) {
    const FinishCase& c = GetParam();
    const CardImage card = Card(L"card.img");
    const std::wstring arguments = std::wstring(L"/s ") + wchar_t(c.letter) + L":";

    EXPECT_EQ(RunCardwell(arguments, Scenario(CardIn(c.letter, 1, card) + c.lines)), c.code);

    ASSERT_FALSE(Calls("WriteFile disk:1").empty());
    EXPECT_EQ(CallsAfterLast("WriteFile"), ExpectedFinish(c));
}

INSTANTIATE_TEST_SUITE_P(Silent, SilentFinishTest, ::testing::ValuesIn(kFinishCases),
                         [](const ::testing::TestParamInfo<FinishCase>& info) { return info.param.name; });

class SilentFormatTest : public CardwellTest {};

TEST_F(SilentFormatTest, A2GBCardIsFormattedAndLeftForTheFsckStep) {
    const char* out = std::getenv("CARDWELL_FORMAT_OUT");
    ASSERT_NE(out, nullptr) << "CARDWELL_FORMAT_OUT names the folder for the images";
    const CardImage card(Widen(out) + L"\\silent-2gb.img");
    ASSERT_TRUE(card.Create(kCard2GB));

    EXPECT_EQ(RunCardwell(L"/s e:", Scenario(CardIn('E', 1, card))), 0u);
    // The layout's 640 sectors through the physical drive, 64 at a time, then the volume read back.
    EXPECT_EQ(Calls("WriteFile disk:1").size(), 10u);
    EXPECT_EQ(Calls("GetVolumeInformationW E:\\").size(), 1u);
}

TEST_F(SilentFormatTest, WithoutTheLibraryBesideItNothingIsTouched) {
    const TempFolder alone;
    const std::wstring program = alone.File(L"Cardwell.exe");
    ASSERT_TRUE(::CopyFileW((OwnFolder() + L"Cardwell.exe").c_str(), program.c_str(), TRUE));
    const CardImage card = Card(L"card.img");
    const std::uint64_t before = card.Digest();

    EXPECT_EQ(RunProgram(program, L"/s e:", Scenario(CardIn('E', 1, card))), 130u);
    EXPECT_FALSE(LogWritten());
    EXPECT_EQ(card.Digest(), before);
}

// Four chunks of 64 sectors make this card's layout.
constexpr std::uint32_t kFourChunkCard = 524288;
constexpr std::uint32_t kChunkBytes = 64 * kSectorBytes;

// Where the volume serial of the FAT16 boot record sits: the partition's first
// sector comes from the partition table.
std::size_t SerialOffset(const std::vector<std::uint8_t>& card) {
    return std::size_t(GetLE32(&card[454])) * kSectorBytes + 39;
}

TEST_F(SilentFormatTest, ACardPulledPartWayKeepsTheChunksWrittenBeforeAndNothingAfter) {
    const CardImage reference = Card(L"reference.img", kFourChunkCard);
    ASSERT_EQ(RunCardwell(L"/s e:", Scenario(CardIn('E', 1, reference))), 0u);
    ASSERT_EQ(Calls("WriteFile disk:1").size(), 4u);

    const CardImage card = Card(L"card.img", kFourChunkCard);
    const std::uint64_t rest = card.Digest(3 * kChunkBytes);
    EXPECT_EQ(RunCardwell(L"/s e:", Scenario(CardIn('E', 1, card) + "disk 1 pull-after-writes 3\n")), 130u);
    EXPECT_EQ(Calls("WriteFile disk:1").size(), 4u); // the fourth fails

    EXPECT_EQ(card.Digest(3 * kChunkBytes), rest);
    const std::vector<std::uint8_t> written = card.Read(0, 3 * kChunkBytes);
    std::vector<std::uint8_t> expected = reference.Read(0, 3 * kChunkBytes);
    ASSERT_EQ(written.size(), expected.size());
    // The serial comes from the clock: the reference takes the card's own.
    const std::size_t serial = SerialOffset(expected);
    ASSERT_LE(serial + 4, expected.size());
    std::copy(written.begin() + serial, written.begin() + serial + 4, expected.begin() + serial);
    EXPECT_TRUE(written == expected) << "the first three chunks differ from a whole format's";
}

// The disk reports 2^32 + 1,000 sectors; its image holds only the system area
// of the largest FAT32 layout (1,073,216 sectors) and a little more.
constexpr std::uint32_t kLargestLayoutHeld = 1100000;

TEST_F(SilentFormatTest, ADiskPastWhatThePartitionTableAddressesGetsTheLargestLayout) {
    const CardImage card = Card(L"large.img", kLargestLayoutHeld);
    ASSERT_EQ(RunCardwell(L"/s e:", Scenario(CardIn('E', 1, card) + "disk 1 reports 4294968296\n")), 0u);

    const std::vector<std::uint8_t> table = card.Read(0, kSectorBytes);
    ASSERT_EQ(table.size(), kSectorBytes);
    EXPECT_EQ(table[450], 0x0C); // FAT32, LBA
    const std::uint32_t first = GetLE32(&table[454]), size = GetLE32(&table[458]);
    EXPECT_EQ(std::uint64_t(first) + size, 0xFFFFFFFFu);

    const std::vector<std::uint8_t> boot =
        card.Read(std::uint64_t(first) * kSectorBytes, kSectorBytes);
    ASSERT_EQ(boot.size(), kSectorBytes);
    EXPECT_EQ(GetLE32(&boot[0x20]), size);
    EXPECT_EQ(GetLE16(&boot[0x18]), 63u);  // sectors per track
    EXPECT_EQ(GetLE16(&boot[0x1A]), 255u); // heads
    EXPECT_EQ(std::string(boot.begin() + 0x52, boot.begin() + 0x5A), std::string("FAT32\0\0\0", 8));
}

} // namespace
