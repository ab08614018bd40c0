// Cardwell.exe as a user of each of its languages meets it: the run's locale
// picks the UI language, and the loader picks the texts and dialogs. The main
// dialog's texts and layout, the capacity in the language's format, the About
// box (the loader's fallback where the language has none) and a message.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <memory>

#include "cardwell_fixture.h"
#include "dialog_driver.h"
#include "machine_program.h"
#include "mapped_template.h"
#include "program_languages.h"
#include "program_run.h"
#include "program_strings.h"
#include "resource.h"
#include "test_files.h"
#include "text.h"

namespace {

constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
// The loader's fallback for a dialog the UI language lacks, as Wine's gives it.
constexpr LANGID kFallback = kEnglish;
// 65536 sectors of 512 bytes.
constexpr double kSmallCardMegabytes = 32.0;

std::string Describe(const RECT& r) {
    char text[64];
    std::snprintf(text, sizeof text, "%ld,%ld-%ld,%ld", r.left, r.top, r.right, r.bottom);
    return text;
}

class LanguageDialogTest : public CardwellTest {
protected:
    void SetUp() override {
        CardwellTest::SetUp();
        m_language = RunLanguage();
        ASSERT_NE(m_language, nullptr) << "CARDWELL_UI_LANG names none of the program's languages";
        const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
        ASSERT_TRUE(::InitCommonControlsEx(&controls));
    }

    void Start(const std::string& lines = "") {
        const CardImage card = Card(L"card.img");
        m_program = std::make_unique<MachineProgram>(OwnFolder() + L"Cardwell.exe", L"",
                                                     Scenario(CardIn('E', 1, card) + lines));
        m_dialog = WaitForMainDialog(m_program->ProcessId());
        ASSERT_NE(m_dialog, nullptr) << "the main dialog did not come up";
    }

    DWORD CloseAndWait() {
        Click(m_dialog, IDCANCEL);
        DWORD code = kProgramDidNotRun;
        return m_program->WaitForExit(60000, code) ? code : kProgramDidNotRun;
    }

    LANGID Language() const { return m_language->language; }
    std::wstring Text(UINT id) const { return m_strings.Get(id, Language()); }

    const ProgramLanguage* m_language = nullptr;
    ProgramStrings m_strings{OwnFolder() + L"Cardwell.exe"};
    std::unique_ptr<MachineProgram> m_program;
    HWND m_dialog = nullptr;
};

TEST_F(LanguageDialogTest, ProcessRunsInTheLanguageOfItsLocale) {
    EXPECT_EQ(::GetUserDefaultUILanguage(), Language());
}

TEST_F(LanguageDialogTest, MainDialogShowsTheLanguagesTextsAndCapacity) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::wstring product = Text(IDS_CAPTION);
    ASSERT_FALSE(product.empty());
    wchar_t caption[256] = L"";
    ::GetWindowTextW(m_dialog, caption, 256);
    EXPECT_EQ(caption, product);

    // The size as the language's format gives it.
    const MainDialogTexts& t = m_language->texts;
    wchar_t capacity[64];
    std::swprintf(capacity, 64, Widen(t.capacityFormat).c_str(), kSmallCardMegabytes);
    EXPECT_EQ(ControlText(m_dialog, IDC_CAPACITY), capacity);
    if (Language() == MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH)) {
        EXPECT_EQ(ControlText(m_dialog, IDC_CAPACITY), L"32.0 Mo");
    } else if (Language() == MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT)) {
        EXPECT_EQ(ControlText(m_dialog, IDC_CAPACITY), L"32.0Мб");
    }

    // The texts in the template's order; the banner, the icon, the list and
    // the bar show none, and the value shows the size.
    std::vector<std::wstring> texts;
    for (const ShownControl& control : DialogControls(m_dialog))
        texts.push_back(control.text);
    const std::vector<std::wstring> expected = {
        L"", L"", L"", Widen(t.capacityLabel), capacity, Widen(t.optionGroup), Widen(t.quick), Widen(t.full), L"",
        Widen(t.start), Widen(t.close), Widen(t.help), Widen(t.driveGroup)};
    ASSERT_EQ(texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i > 2 && i != 8) {
            EXPECT_EQ(Narrow(texts[i].c_str()), Narrow(expected[i].c_str())) << "control " << i;
        }
    }
    EXPECT_EQ(CloseAndWait(), 0u);
}

// The dialog the program shows is the language's template, mapped with its
// font: for Japanese, Korean and Chinese the layout of their own.
TEST_F(LanguageDialogTest, MainDialogHasTheLanguagesLayoutInPixels) {
    const MappedTemplate mapped(m_strings, IDD_CARDWELL_DIALOG, Language());
    ASSERT_TRUE(mapped.IsValid()) << "no main dialog in the language";
    const DialogTemplate& dialog = mapped.Template();
    EXPECT_EQ(std::make_pair(int(dialog.cx), int(dialog.cy)),
              std::make_pair(m_language->dialogWidth, m_language->dialogHeight));
    ASSERT_NO_FATAL_FAILURE(Start());

    RECT client = {};
    ::GetClientRect(m_dialog, &client);
    EXPECT_EQ(Describe(client), Describe(mapped.Map(0, 0, dialog.cx, dialog.cy)));
    const std::vector<ShownControl> controls = DialogControls(m_dialog);
    ASSERT_EQ(controls.size(), dialog.items.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const DialogItem& item = dialog.items[i];
        SCOPED_TRACE("control " + std::to_string(i) + ", id " + std::to_string(short(item.id)));
        EXPECT_EQ(short(controls[i].id), short(item.id));
        // A picture takes its image's size, and the drop-down list is as high
        // as its closed field, whatever the template asks.
        const RECT place = mapped.Map(item.x, item.y, item.cx, item.cy);
        const std::uint32_t type = item.style & SS_TYPEMASK;
        const bool picture = item.windowClass == "static" && (type == SS_ICON || type == SS_BITMAP);
        if (picture || item.id == IDC_DRIVE) {
            EXPECT_EQ(controls[i].place.left, place.left);
            EXPECT_EQ(controls[i].place.top, place.top);
            if (!picture) {
                EXPECT_EQ(controls[i].place.right, place.right);
            }
        } else {
            EXPECT_EQ(Describe(controls[i].place), Describe(mapped.Map(item.x, item.y, item.cx, item.cy)));
        }
    }
    if (HasEastAsianLayout(Language())) {
        // The second layout's corner points: the Start button and the bar.
        EXPECT_EQ(Describe(controls[9].place), Describe(mapped.Map(10, 140, 50, 15)));
        EXPECT_EQ(Describe(controls[8].place), Describe(mapped.Map(10, 125, 185, 10)));
    }
    EXPECT_EQ(CloseAndWait(), 0u);
}

// Japanese, Korean and Chinese have no About box: the loader takes the
// fallback's, caption and all.
TEST_F(LanguageDialogTest, AboutBoxIsTheLanguagesOrTheFallbacks) {
    const bool own = m_language->aboutWidth != 0;
    const LANGID shown = own ? Language() : kFallback;
    const MappedTemplate mapped(m_strings, IDD_ABOUTBOX, shown);
    ASSERT_TRUE(mapped.IsValid()) << "no About box in language " << shown;
    EXPECT_EQ(m_strings.Resource(5 /* RT_DIALOG */, IDD_ABOUTBOX, Language()).empty(), !own);
    const std::wstring caption = Widen(mapped.Template().caption);
    ASSERT_NO_FATAL_FAILURE(Start());

    ::PostMessageW(m_dialog, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    const HWND about = WaitForDialog(m_program->ProcessId(), caption);
    ASSERT_NE(about, nullptr) << "no About box captioned " << Narrow(caption.c_str());
    EXPECT_EQ(Narrow(ControlText(about, IDOK).c_str()), own ? m_language->aboutOk : "OK");
    RECT client = {};
    ::GetClientRect(about, &client);
    EXPECT_EQ(Describe(client), Describe(mapped.Map(0, 0, mapped.Template().cx, 65)));
    Click(about, IDOK);
    EXPECT_TRUE(WaitUntilGone(about));
    EXPECT_EQ(CloseAndWait(), 0u);
}

// A card above the size limit: the message is the language's, Russian
// included, with the product name as its caption.
TEST_F(LanguageDialogTest, TooLargeACardIsRefusedInTheLanguage) {
    const std::wstring text = Text(IDS_ERR_TOO_LARGE);
    ASSERT_FALSE(text.empty());
    ASSERT_NO_FATAL_FAILURE(Start("disk 1 reports 66945025\n"));
    Click(m_dialog, IDOK);
    const ShownBox box = WaitForMessageBox(m_program->ProcessId());
    ASSERT_NE(box.window, nullptr) << "no message";
    EXPECT_EQ(Narrow(box.text.c_str()), Narrow(text.c_str()));
    EXPECT_EQ(box.caption, Text(IDS_CAPTION));
    Answer(box, IDOK);
    EXPECT_TRUE(WaitUntilGone(box.window));
    EXPECT_EQ(CloseAndWait(), 0u);
    EXPECT_TRUE(NothingWritten());
}

} // namespace
