// Cardwell.exe in each of its languages, read from the file as the loader
// finds it: the strings, the main dialog with its texts and layout, the About
// box and the version block. Every language of the table is a case of its own,
// so that a language missing from the file fails by name.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "dialog_template.h"
#include "product_version.h"
#include "program_languages.h"
#include "resource.h"
#include "resource_file.h"
#include "string_table.h"
#include "test_files.h"
#include "version_checks.h"
#include "version_info.h"

namespace {

constexpr std::uint32_t kStringType = 6;   // RT_STRING
constexpr std::uint32_t kDialogType = 5;   // RT_DIALOG
constexpr std::uint32_t kVersionType = 16; // RT_VERSION
constexpr std::uint16_t kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr std::uint16_t kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
constexpr std::uint16_t kRussian = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT);
constexpr std::uint16_t kHungarian = MAKELANGID(LANG_HUNGARIAN, SUBLANG_DEFAULT);
constexpr std::uint16_t kNoId = 0xFFFF; // IDC_STATIC as a template stores it
constexpr std::uint32_t kShown = WS_CHILD | WS_VISIBLE;
// The framework's own strings start here; the program's lie below.
constexpr std::uint32_t kFrameworkStrings = 61440;

std::wstring ProgramPath() {
    return OwnFolder() + L"Cardwell.exe";
}

std::vector<std::uint8_t> Data(std::uint32_t type, std::uint32_t name, std::uint16_t language) {
    return ResourceData(ProgramPath(), type, name, language);
}

bool IsOneOf(std::uint16_t language, std::initializer_list<std::uint16_t> primaries) {
    return std::find(primaries.begin(), primaries.end(), PRIMARYLANGID(language)) != primaries.end();
}

// The program's string ids and the texts the language gives them.
std::map<std::uint32_t, std::string> ProgramStrings(std::uint16_t language) {
    std::map<std::uint32_t, std::string> strings;
    for (const auto& entry : ResourceEntriesOf(ProgramPath(), kStringType)) {
        if (entry.second != language || entry.first > StringBlockOf(kFrameworkStrings - 1))
            continue;
        const std::vector<std::string> block = ParseStringBlock(Data(kStringType, entry.first, language));
        for (std::uint32_t i = 0; i < block.size(); ++i) {
            if (!block[i].empty())
                strings[(entry.first - 1) * 16 + i] = block[i];
        }
    }
    return strings;
}

std::string ProgramString(std::uint16_t language, std::uint32_t id) {
    const std::map<std::uint32_t, std::string> strings = ProgramStrings(language);
    const auto found = strings.find(id);
    return found == strings.end() ? std::string() : found->second;
}

std::string LanguageName(const ::testing::TestParamInfo<ProgramLanguage>& info) {
    return info.param.locale;
}

ResourceEntries InLanguages(std::uint32_t name, bool (*carries)(const ProgramLanguage&)) {
    ResourceEntries entries;
    for (const ProgramLanguage& language : ProgramLanguages()) {
        if (carries(language))
            entries.emplace(name, language.language);
    }
    return entries;
}

bool Always(const ProgramLanguage&) {
    return true;
}

bool HasAboutBox(const ProgramLanguage& language) {
    return language.aboutWidth != 0;
}

// Which languages have which dialogs and version blocks, and nothing else.
TEST(ProgramLanguages, DialogsAndVersionBlocksInTheirLanguages) {
    ResourceEntries dialogs = InLanguages(IDD_CARDWELL_DIALOG, Always);
    const ResourceEntries about = InLanguages(IDD_ABOUTBOX, HasAboutBox);
    dialogs.insert(about.begin(), about.end());
    EXPECT_EQ(ResourceEntriesOf(ProgramPath(), kDialogType), dialogs);
    EXPECT_EQ(ResourceEntriesOf(ProgramPath(), kVersionType), InLanguages(VS_VERSION_INFO, HasAboutBox));
    EXPECT_EQ(about.size(), 18u);
    EXPECT_EQ(ProgramLanguages().size(), 21u);
}

class LanguageResources : public ::testing::TestWithParam<ProgramLanguage> {};

// Ids 101 to 115 but 107 carry text, in the two blocks that hold them, and
// keep the English texts' placeholders and line breaks. Russian has 114 and
// 115 too: without them its too-large message would be an empty box. The
// too-large message names the limit the dialog applies, the 32 GB class.
TEST_P(LanguageResources, StringsHoldEveryIdTranslated) {
    const ProgramLanguage& language = GetParam();
    const std::map<std::uint32_t, std::string> strings = ProgramStrings(language.language);
    const std::map<std::uint32_t, std::string> english = ProgramStrings(kEnglish);
    std::vector<std::uint32_t> ids;
    for (const auto& entry : strings)
        ids.push_back(entry.first);
    const std::vector<std::uint32_t> expected = {101, 102, 103, 104, 105, 106, 108, 109, 110, 111, 112, 113, 114, 115};
    ASSERT_EQ(ids, expected);

    for (const auto& entry : strings) {
        SCOPED_TRACE("string " + std::to_string(entry.first) + ": " + entry.second);
        const std::string& text = entry.second;
        const std::string& original = english.at(entry.first);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(original.begin(), original.end(), '\n'));
        EXPECT_EQ(std::count(text.begin(), text.end(), '%'), entry.first == IDS_ERR_UNEXPECTED ? 1 : 0);
        // The product name may stay English; every message is translated.
        if (language.language != kEnglish && entry.first != IDS_CAPTION && entry.first != IDS_ABOUTBOX) {
            EXPECT_NE(text, original) << "not translated";
        }
    }
    EXPECT_NE(strings.at(IDS_ERR_UNEXPECTED).find("0x%08X"), std::string::npos);
    const std::string& tooLarge = strings.at(IDS_ERR_TOO_LARGE);
    EXPECT_TRUE(std::regex_search(tooLarge, std::regex("(^|[^0-9])32 ?(GB|Go|Gt|ГБ)"))) << tooLarge;

    const std::string& product = strings.at(IDS_CAPTION);
    const std::string& about = strings.at(IDS_ABOUTBOX);
    if (language.language == kJapanese) {
        EXPECT_EQ(product, "ゼボランSDメモリカードフォーマット");
        EXPECT_EQ(about, "バージョン情報(&A)...");
    } else if (HasEastAsianLayout(language.language)) {
        EXPECT_NE(about.find("(&A)"), std::string::npos) << about;
        EXPECT_EQ(about.substr(std::max<std::size_t>(about.size(), 3) - 3), "...") << about;
    } else {
        // "About" and the product name, with one access key.
        EXPECT_NE(about.find(product), std::string::npos) << about;
        EXPECT_EQ(std::count(about.begin(), about.end(), '&'), 1) << about;
        EXPECT_NE(about.back(), '&');
    }
}

// One control of a template: what it is, and the room it may take.
struct Range {
    int low, high;
};
Range Exactly(int value) {
    return {value, value};
}
Range From(int low, int high = 0x7FFF) {
    return {low, high};
}

struct ExpectedControl {
    std::uint16_t id;
    const char* windowClass;
    std::string text; // "#N" for a picture resource
    std::uint32_t style, exStyle;
    Range x, y, cx, cy;
};

std::string TextOf(const DialogItem& item) {
    return item.text.text.empty() && item.text.number ? "#" + std::to_string(item.text.number) : item.text.text;
}

std::string Within(const char* what, int value, Range range) {
    if (value >= range.low && value <= range.high)
        return "";
    return std::string(" ") + what + " " + std::to_string(value) + " not in " + std::to_string(range.low) + ".." +
           std::to_string(range.high);
}

void ExpectControls(const DialogTemplate& dialog, const std::vector<ExpectedControl>& expected) {
    ASSERT_EQ(dialog.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const DialogItem& item = dialog.items[i];
        const ExpectedControl& want = expected[i];
        SCOPED_TRACE("control " + std::to_string(i) + ", id " + std::to_string(want.id) + " \"" + want.text + "\"");
        EXPECT_EQ(item.id, want.id);
        EXPECT_EQ(item.windowClass, want.windowClass);
        EXPECT_EQ(TextOf(item), want.text);
        EXPECT_EQ(item.style, want.style) << std::hex << (item.style ^ want.style) << " differs";
        EXPECT_EQ(item.exStyle, want.exStyle);
        const std::string place = Within("x", item.x, want.x) + Within("y", item.y, want.y) +
                                  Within("width", item.cx, want.cx) + Within("height", item.cy, want.cy);
        EXPECT_EQ(place, "");
        EXPECT_LE(item.x + item.cx, dialog.cx) << "outside the dialog";
        EXPECT_LE(item.y + item.cy, dialog.cy) << "outside the dialog";
    }
}

// Positions in the template's order.
enum MainControl { kBanner, kIcon, kDriveList, kLabel, kValue, kOptionGroup, kQuick, kFull, kProgress, kStart, kClose,
                   kHelp, kDriveGroup };

// The English layout as each of those languages keeps or widens it.
std::vector<ExpectedControl> EnglishLayout(const ProgramLanguage& language) {
    const std::uint16_t id = language.language;
    const MainDialogTexts& t = language.texts;
    const bool slovak = IsOneOf(id, {LANG_SLOVAK}), turkish = IsOneOf(id, {LANG_TURKISH}),
               spanish = IsOneOf(id, {LANG_SPANISH}), hungarian = IsOneOf(id, {LANG_HUNGARIAN});
    std::vector<ExpectedControl> c = {
        {IDC_BANNER, "static", "#133", WS_CHILD | SS_BITMAP, WS_EX_TRANSPARENT, Exactly(0), Exactly(0),
         Exactly(slovak || turkish ? 167 : 46), Exactly(slovak || turkish ? 17 : 7)},
        {kNoId, "static", "#128", kShown | SS_ICON, 0, Exactly(10), Exactly(30), Exactly(slovak || spanish ? 21 : 20),
         Exactly(slovak ? 18 : 20)},
        {IDC_DRIVE, "combobox", "", kShown | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 0, Exactly(54),
         Exactly(42), Exactly(45), Exactly(65)},
        {kNoId, "static", t.capacityLabel, kShown | SS_LEFT | WS_GROUP, 0, Exactly(114), Exactly(42), From(30),
         From(8)},
        // Wide enough for the largest card's value, a blank before the unit included.
        {IDC_CAPACITY, "static", t.capacityFormat, kShown | SS_RIGHT | WS_GROUP, 0, Exactly(144), Exactly(42),
         Exactly(std::string(t.capacityFormat).find(' ') == std::string::npos ? 40 : 42), From(8)},
        {kNoId, "button", t.optionGroup, kShown | BS_GROUPBOX, 0, Exactly(spanish ? 39 : 40), Exactly(70),
         Exactly(165), Exactly(35)},
        {IDC_QUICK, "button", t.quick, kShown | BS_AUTORADIOBUTTON, WS_EX_TRANSPARENT, From(40), Exactly(85),
         From(58, 89), Exactly(10)},
        {IDC_FULL, "button", t.full, kShown | BS_AUTORADIOBUTTON, 0, From(40), Exactly(85), From(50, 89), Exactly(10)},
        {IDC_PROGRESS, "msctls_progress32", "", kShown | PBS_SMOOTH, 0, Exactly(slovak ? 17 : 10), Exactly(115),
         Exactly(turkish ? 212 : 195), Exactly(10)},
        {IDOK, "button", t.start, kShown | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, Exactly(10), Exactly(130), Exactly(50),
         Exactly(15)},
        {IDCANCEL, "button", t.close, kShown | BS_PUSHBUTTON | WS_TABSTOP, 0, Exactly(65), Exactly(130), Exactly(50),
         Exactly(15)},
        {IDHELP, "button", t.help, kShown | BS_PUSHBUTTON | WS_TABSTOP, 0, Exactly(turkish ? 172 : slovak ? 162 : 155),
         Exactly(130), Exactly(50), Exactly(15)},
        {kNoId, "button", t.driveGroup, kShown | BS_GROUPBOX, 0, Exactly(spanish ? 39 : 40), Exactly(25),
         Exactly(165), Exactly(40)},
    };
    // Wider groups where the texts need them; the Slovak ones are 177 and 176.
    for (const MainControl group : {kOptionGroup, kDriveGroup}) {
        if (turkish)
            c[group].cx = Exactly(183);
        else if (spanish)
            c[group].cx = Exactly(172);
        else if (slovak)
            c[group].cx = From(176, 177);
    }

    // The capacity label and value in a 12-unit line, centred on the English text's.
    if (IsOneOf(id, {LANG_CZECH, LANG_DANISH, LANG_GREEK, LANG_FINNISH, LANG_ITALIAN, LANG_DUTCH, LANG_NORWEGIAN,
                     LANG_POLISH, LANG_RUSSIAN, LANG_SWEDISH, LANG_TURKISH, LANG_PORTUGUESE, LANG_SPANISH})) {
        for (const MainControl line : {kLabel, kValue}) {
            c[line].style |= SS_CENTERIMAGE;
            c[line].y = From(40, 42);
            c[line].cy = Exactly(12);
        }
        c[kLabel].x = Exactly(IsOneOf(id, {LANG_GREEK}) ? 106 : 114);
        c[kLabel].cx = From(30, 50);
        c[kValue].x = From(150, 156);
    } else if (hungarian) {
        c[kLabel].x = Exactly(104);
        c[kLabel].y = Exactly(43);
        c[kLabel].cx = Exactly(34);
        c[kValue].x = Exactly(148);
        c[kValue].y = Exactly(43);
    } else if (slovak) {
        c[kLabel].y = Exactly(44);
        c[kValue].y = Exactly(44);
    } else {
        // The English line, with the value moved right where the label needs more room.
        c[kValue].x = From(144, 150);
    }

    // Radio texts that wrap.
    const bool bothWrap =
        IsOneOf(id, {LANG_CZECH, LANG_GREEK, LANG_FRENCH, LANG_POLISH, LANG_RUSSIAN, LANG_SWEDISH, LANG_PORTUGUESE});
    for (const MainControl radio : {kQuick, kFull}) {
        if (bothWrap || (radio == kFull && IsOneOf(id, {LANG_GERMAN}))) {
            c[radio].style |= BS_MULTILINE;
            c[radio].y = From(81, 85);
            c[radio].cy = From(16, 19);
        }
    }
    if (id == kEnglish) {
        // The model the others widen.
        c[kValue].x = Exactly(144);
        c[kQuick].x = Exactly(50);
        c[kQuick].cx = Exactly(58);
        c[kFull].x = Exactly(120);
        c[kFull].cx = Exactly(50);
        c[kLabel].cx = Exactly(30);
        c[kLabel].cy = Exactly(8);
        c[kValue].cy = Exactly(8);
    }
    return c;
}

// The layout Japanese, Korean and Chinese share, with Korean's narrower parts.
std::vector<ExpectedControl> EastAsianLayout(const ProgramLanguage& language) {
    const MainDialogTexts& t = language.texts;
    const bool korean = language.language == MAKELANGID(LANG_KOREAN, SUBLANG_DEFAULT);
    const bool japanese = language.language == kJapanese;
    const auto at = [](int x, int y, int cx, int cy) {
        return std::vector<Range>{Exactly(x), Exactly(y), Exactly(cx), Exactly(cy)};
    };
    struct Row {
        std::uint16_t id;
        const char* windowClass;
        std::string text;
        std::uint32_t style, exStyle;
        std::vector<Range> box;
    };
    const std::vector<Row> rows = {
        {IDC_BANNER, "static", "#133", WS_CHILD | SS_BITMAP | SS_REALSIZEIMAGE, WS_EX_TRANSPARENT, at(0, 0, 110, 19)},
        {kNoId, "static", "#128", kShown | SS_ICON, 0, at(10, 30, 20, 20)},
        {IDC_DRIVE, "combobox", "", kShown | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 0,
         at(45, 45, 35, 65)},
        {kNoId, "static", t.capacityLabel, kShown | SS_LEFT | WS_GROUP, 0,
         korean ? at(108, 48, 20, 8) : at(114, 48, 24, 8)},
        {IDC_CAPACITY, "static", t.capacityFormat, kShown | SS_RIGHT | WS_GROUP, 0,
         korean ? at(132, 48, 44, 8) : at(144, 48, 44, 8)},
        {kNoId, "button", t.optionGroup, kShown | BS_GROUPBOX, 0, at(35, 80, japanese ? 163 : 160, 35)},
        {IDC_QUICK, "button", t.quick, kShown | BS_AUTORADIOBUTTON, 0, at(40, 95, japanese ? 74 : 70, 10)},
        {IDC_FULL, "button", t.full, kShown | BS_AUTORADIOBUTTON, 0,
         japanese ? at(120, 96, 72, 10) : at(115, 95, 70, 10)},
        {IDC_PROGRESS, "msctls_progress32", "", kShown | PBS_SMOOTH, 0, at(10, 125, 185, 10)},
        {IDOK, "button", t.start, kShown | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, at(10, 140, 50, 15)},
        {IDCANCEL, "button", t.close, kShown | BS_PUSHBUTTON | WS_TABSTOP, 0, at(66, 140, 50, 15)},
        {IDHELP, "button", t.help, kShown | BS_PUSHBUTTON | WS_TABSTOP, 0, at(145, 140, 50, 15)},
        {kNoId, "button", t.driveGroup, kShown | BS_GROUPBOX, 0, at(35, 30, japanese ? 163 : 160, 40)},
    };
    std::vector<ExpectedControl> controls;
    for (const Row& row : rows)
        controls.push_back(
            {row.id, row.windowClass, row.text, row.style, row.exStyle, row.box[0], row.box[1], row.box[2],
             row.box[3]});
    return controls;
}

void ExpectFont(const DialogTemplate& dialog, const ProgramLanguage& language) {
    EXPECT_EQ(dialog.fontName, language.fontName);
    EXPECT_EQ(dialog.fontSize, language.fontSize);
    // Slovak names its character set, which only the extended layout can.
    if (IsOneOf(language.language, {LANG_SLOVAK})) {
        EXPECT_TRUE(dialog.extended);
        EXPECT_EQ(dialog.fontCharset, EASTEUROPE_CHARSET);
    }
}

TEST_P(LanguageResources, MainDialogHasTheLanguagesTextsAndLayout) {
    const ProgramLanguage& language = GetParam();
    const DialogTemplate dialog = ParseDialogTemplate(Data(kDialogType, IDD_CARDWELL_DIALOG, language.language));
    EXPECT_EQ(dialog.style, DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(dialog.exStyle, std::uint32_t(WS_EX_APPWINDOW));
    EXPECT_EQ(std::make_pair(int(dialog.x), int(dialog.y)), std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(int(dialog.cx), int(dialog.cy)),
              std::make_pair(language.dialogWidth, language.dialogHeight));
    EXPECT_EQ(dialog.menu.number, 0);
    EXPECT_EQ(dialog.menu.text, "");
    EXPECT_EQ(dialog.windowClass.text, "");
    ExpectFont(dialog, language);
    const std::string product = ProgramString(language.language, IDS_CAPTION);
    EXPECT_FALSE(product.empty());
    EXPECT_EQ(dialog.caption, product);

    const bool eastAsian = HasEastAsianLayout(language.language);
    ExpectControls(dialog, eastAsian ? EastAsianLayout(language) : EnglishLayout(language));
    if (dialog.items.size() != 13 || eastAsian)
        return;
    // What a widened control may not do: cover its neighbour or leave its frame.
    const auto right = [&](MainControl c) { return dialog.items[c].x + dialog.items[c].cx; };
    const DialogItem& options = dialog.items[kOptionGroup];
    EXPECT_GT(dialog.items[kQuick].x, options.x);
    EXPECT_LE(right(kQuick), dialog.items[kFull].x);
    EXPECT_LT(right(kFull), right(kOptionGroup));
    EXPECT_LE(right(kLabel), dialog.items[kValue].x);
    EXPECT_LE(right(kValue) + 9, right(kDriveGroup)) << "the value keeps clear of the group's frame";
    EXPECT_LE(dialog.items[kOptionGroup].y + dialog.items[kOptionGroup].cy, dialog.items[kProgress].y);
    EXPECT_LE(options.y + 10, dialog.items[kQuick].y) << "the radios sit below the group's title";
}

TEST_P(LanguageResources, AboutBoxInEighteenLanguages) {
    const ProgramLanguage& language = GetParam();
    if (!HasAboutBox(language)) {
        // Checked by the list of dialogs: the loader's fallback serves these.
        EXPECT_TRUE(HasEastAsianLayout(language.language));
        return;
    }
    const DialogTemplate dialog = ParseDialogTemplate(Data(kDialogType, IDD_ABOUTBOX, language.language));
    EXPECT_EQ(dialog.style, DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(dialog.exStyle, 0u);
    EXPECT_EQ(std::make_pair(int(dialog.cx), int(dialog.cy)), std::make_pair(language.aboutWidth, 65));
    ExpectFont(dialog, language);
    const std::string product = ProgramString(language.language, IDS_CAPTION);
    if (IsOneOf(language.language, {LANG_DUTCH})) {
        EXPECT_EQ(dialog.caption, "Info");
    } else {
        EXPECT_NE(dialog.caption.find(product), std::string::npos) << dialog.caption;
        EXPECT_GT(dialog.caption.size(), product.size()) << "the caption says \"About\"";
    }

    const std::uint16_t id = language.language;
    const bool model = id == kEnglish || IsOneOf(id, {LANG_SLOVAK});
    const bool slovak = IsOneOf(id, {LANG_SLOVAK}), portuguese = IsOneOf(id, {LANG_PORTUGUESE});
    const int okX = model                               ? 223
                    : id == kHungarian                  ? 197
                    : IsOneOf(id, {LANG_GREEK})         ? 214
                    : IsOneOf(id, {LANG_DANISH})        ? 215
                                                        : 200;
    const Range lineX = model ? Exactly(48) : From(37, 50);
    const std::vector<ExpectedControl> expected = {
        {kNoId, "static", "#128", kShown | SS_ICON, 0, Exactly(10), Exactly(10),
         Exactly(slovak || portuguese ? 21 : 20), Exactly(slovak ? 18 : 20)},
        // Its text is checked below: the product name and the version.
        {kNoId, "static", "", kShown | SS_NOPREFIX, 0, lineX,
         Exactly(model ? 12 : IsOneOf(id, {LANG_TURKISH}) ? 9 : 10), model ? Exactly(170) : From(1),
         model ? Exactly(8) : From(8)},
        {kNoId, "static", CARDWELL_RIGHTS_NOTICE, kShown | SS_LEFT | WS_GROUP, 0, lineX, Exactly(model ? 24 : 25),
         model ? Exactly(224) : From(1), model ? Exactly(8) : From(16, 22)},
        {IDOK, "button", language.aboutOk, kShown | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, Exactly(okX), Exactly(45),
         Exactly(50), Exactly(14)},
    };
    ASSERT_EQ(dialog.items.size(), 4u);
    std::string line = dialog.items[1].text.text;
    const std::string version = " " CARDWELL_VERSION_SHORT;
    // The product's name, whole or shortened to fit the line, then the version.
    const std::string firstWord = product.substr(0, product.find(' '));
    EXPECT_EQ(line.compare(0, firstWord.size(), firstWord), 0) << line;
    ASSERT_GT(line.size(), version.size());
    EXPECT_EQ(line.substr(line.size() - version.size()), version) << line;
    EXPECT_GT(line.size(), firstWord.size() + version.size() + 1) << "the local word for version";
    DialogTemplate checked = dialog;
    checked.items[1].text.text.clear();
    ExpectControls(checked, expected);
}

TEST_P(LanguageResources, VersionBlockInEighteenLanguages) {
    const ProgramLanguage& language = GetParam();
    if (!HasAboutBox(language))
        return; // the list of version blocks leaves these out
    const VersionInfo version = ParseVersionInfo(Data(kVersionType, VS_VERSION_INFO, language.language));
    ExpectFixedVersionPart(version, VFT_APP);

    // Hungarian keys its strings in its own language, every other one in US English.
    const std::uint16_t keyLanguage = language.language == kHungarian ? kHungarian : kEnglish;
    std::map<std::string, std::string> strings = StringsKeyedBy(version, keyLanguage);
    ASSERT_FALSE(strings.empty());

    const std::string englishProduct = "ZEVORAN SD Memory Card Format";
    const std::string description = strings["FileDescription"], product = strings["ProductName"];
    strings.erase("FileDescription");
    strings.erase("ProductName");
    if (language.language == kEnglish) {
        EXPECT_EQ(description, englishProduct);
        EXPECT_EQ(product, englishProduct);
    } else {
        EXPECT_FALSE(description.empty());
        EXPECT_NE(description, englishProduct) << "not translated";
        // The product is named as in the dialog's caption, or keeps its English name.
        if (product != englishProduct) {
            EXPECT_EQ(product, ProgramString(language.language, IDS_CAPTION));
        }
    }
    const std::map<std::string, std::string> same = {
        {"CompanyName", language.language == kRussian ? "Корпорация ZEVORAN" : "ZEVORAN Corporation"},
        {"FileVersion", CARDWELL_VERSION_TEXT},
        {"InternalName", "Cardwell"},
        {"LegalCopyright", CARDWELL_RIGHTS_NOTICE},
        {"OriginalFilename", "Cardwell.EXE"},
        {"ProductVersion", CARDWELL_VERSION_TEXT},
    };
    EXPECT_EQ(strings, same);
}

INSTANTIATE_TEST_SUITE_P(Cardwell, LanguageResources, ::testing::ValuesIn(ProgramLanguages()), LanguageName);

} // namespace
