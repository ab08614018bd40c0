// The main dialog in the language of the run's locale, on a display made for
// the test with the fonts each script needs, showing cards from 2 GB to the
// largest it takes: saved as PNG files for a person to look at, and every text
// measured in the dialog's own font against the room its control gives it.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "card_limits.h"
#include "cardwell_fixture.h"
#include "dialog_driver.h"
#include "machine_program.h"
#include "mapped_template.h"
#include "program_languages.h"
#include "program_run.h"
#include "program_strings.h"
#include "resource.h"
#include "screen_capture.h"
#include "test_files.h"
#include "text.h"

namespace {

// What a control's frame takes from its text, in pixels, as the system draws
// them: a push button's edges, a radio button's circle and gap, a group
// box's indents either side of its title.
constexpr int kButtonEdges = 6;
constexpr int kRadioMark = 16;
constexpr int kGroupIndents = 16;
// A text's last glyph ends in a blank column, which the control may cut.
constexpr int kBlankColumn = 1;

// The cards the dialog shows, one to a drive from E: on, each saved under the
// language's picture name with its suffix: a typical 2 GB card, 16 GB and
// 32 GB cards, and the largest the dialog takes, whose value is the longest.
struct ShownCard {
    const wchar_t* suffix;
    std::uint32_t sectors;
};
constexpr ShownCard kCards[] = {
    {L"", kCard2GB},
    {L"-16gb", 31116288},
    {L"-32gb", 62333952},
    {L"-largest", kMaxDialogCardSectors},
};

// The card's size as the dialog shows it with the format: megabytes of 2,048 sectors.
std::wstring Capacity(const std::wstring& format, const ShownCard& card) {
    wchar_t value[64];
    std::swprintf(value, 64, format.c_str(), card.sectors / 2048.0);
    return value;
}

// The room a text has in its control, and the flags it is drawn with.
struct Room {
    int width = 0, height = 0;
    UINT flags = 0;
};

Room RoomOf(const DialogItem& item, const RECT& place) {
    Room room{place.right - place.left, place.bottom - place.top, DT_SINGLELINE};
    const std::uint32_t kind = item.style & 0x0F;
    if (item.windowClass == "static") {
        // A text centred on its height stays on one line; the others wrap.
        room.flags = (item.style & SS_CENTERIMAGE ? DT_SINGLELINE : DT_WORDBREAK) |
                     (item.style & SS_NOPREFIX ? DT_NOPREFIX : 0);
    } else if (kind == BS_GROUPBOX) {
        room.width -= kGroupIndents;
    } else if (kind == BS_AUTORADIOBUTTON) {
        room.width -= kRadioMark;
        if (item.style & BS_MULTILINE)
            room.flags = DT_WORDBREAK;
    } else {
        room.width -= kButtonEdges;
    }
    return room;
}

// The text as the control shows it: the capacity value shows the size.
std::wstring ShownText(const DialogItem& item, const ShownCard& card) {
    const std::wstring text = Widen(item.text.text);
    return item.id == IDC_CAPACITY ? Capacity(text, card) : text;
}

// The controls of the dialog whose texts need more room than the controls
// give with the card's size shown, each with "text: needs W x H, has W x H".
std::vector<std::pair<int, std::string>> ClippedTexts(const MappedTemplate& mapped, const ShownCard& card) {
    std::vector<std::pair<int, std::string>> clipped;
    const HWND window = mapped.Window();
    const HDC context = ::GetDC(window);
    const HGDIOBJ old = ::SelectObject(context, reinterpret_cast<HGDIOBJ>(::SendMessageW(window, WM_GETFONT, 0, 0)));
    for (const DialogItem& item : mapped.Template().items) {
        const std::wstring text = ShownText(item, card);
        if (text.empty())
            continue;
        const Room room = RoomOf(item, mapped.Map(item.x, item.y, item.cx, item.cy));
        RECT needed = {0, 0, room.width, 0};
        ::DrawTextW(context, text.c_str(), -1, &needed, room.flags | DT_CALCRECT);
        if (needed.right > room.width + kBlankColumn || needed.bottom > room.height)
            clipped.emplace_back(item.id, Narrow(text.c_str()) + ": needs " + std::to_string(needed.right) +
                                                  " x " + std::to_string(needed.bottom) + ", has " +
                                                  std::to_string(room.width) + " x " + std::to_string(room.height));
    }
    ::SelectObject(context, old);
    ::ReleaseDC(window, context);
    return clipped;
}

class LanguageScreenshotTest : public CardwellTest {
protected:
    void SetUp() override {
        CardwellTest::SetUp();
        m_language = RunLanguage();
        ASSERT_NE(m_language, nullptr) << "CARDWELL_UI_LANG names none of the program's languages";
        const char* folder = std::getenv("CARDWELL_SCREENSHOT_DIR");
        ASSERT_NE(folder, nullptr) << "CARDWELL_SCREENSHOT_DIR names the folder for the pictures";
        m_folder = Widen(folder);
        const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
        ASSERT_TRUE(::InitCommonControlsEx(&controls));
    }

    const ProgramLanguage* m_language = nullptr;
    std::wstring m_folder;
};

TEST_F(LanguageScreenshotTest, MainDialogShowsEveryCardWhole) {
    std::string lines;
    for (std::size_t i = 0; i < std::size(kCards); ++i) {
        const std::string disk = std::to_string(i + 1);
        const CardImage card = Card((L"card" + Widen(disk.c_str()) + L".img").c_str());
        lines += CardIn(char('E' + i), int(i + 1), card) + "disk " + disk + " reports " +
                 std::to_string(kCards[i].sectors) + "\n";
    }
    MachineProgram program(OwnFolder() + L"Cardwell.exe", L"", Scenario(lines));
    const HWND dialog = WaitForMainDialog(program.ProcessId());
    ASSERT_NE(dialog, nullptr) << "the main dialog did not come up";
    const ProgramStrings strings(OwnFolder() + L"Cardwell.exe");
    const MappedTemplate mapped(strings, IDD_CARDWELL_DIALOG, m_language->language);
    ASSERT_TRUE(mapped.IsValid()) << "no main dialog in the language";
    const std::wstring format = Widen(m_language->texts.capacityFormat);

    for (std::size_t i = 0; i < std::size(kCards); ++i) {
        const ShownCard& card = kCards[i];
        SCOPED_TRACE(std::to_string(card.sectors) + " sectors");
        SelectListItem(dialog, IDC_DRIVE, int(i));
        EXPECT_EQ(Narrow(ControlText(dialog, IDC_CAPACITY).c_str()), Narrow(Capacity(format, card).c_str()));

        const RgbImage capture = CaptureWhenDrawn(dialog, HasDetail);
        ASSERT_GT(capture.width, 0) << "the screen cannot be read";
        const std::wstring name = L"main-dialog-" + Widen(m_language->locale) + card.suffix + L".png";
        EXPECT_TRUE(WritePng(m_folder + L"\\" + name, capture)) << "cannot save " << Narrow(name.c_str());

        std::string described;
        for (const auto& [id, text] : ClippedTexts(mapped, card))
            described += "\n  " + std::to_string(id) + " " + text;
        EXPECT_EQ(described, "") << "texts that do not fit their controls:";
    }

    Click(dialog, IDCANCEL);
    DWORD code = kProgramDidNotRun;
    EXPECT_TRUE(program.WaitForExit(60000, code));
    EXPECT_EQ(code, 0u);
}

} // namespace
