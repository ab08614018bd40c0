// The formatter's messages: the error code they show, and the boxes as shown,
// caught by a hook and closed at once.
#include <gtest/gtest.h>

#include "error_object.h"
#include "message_box_catcher.h"
#include "messages.h"
#include "resource.h"
#include "win_app.h"

namespace {

// This program's file name without its extension: the application's name.
const wchar_t kProgramName[] = L"cardwell_messages_tests";
const wchar_t kProductCaption[] = L"ZEVORAN SD Memory Card Format";
// No string of the table has this id.
constexpr UINT kIdWithoutText = 107;

struct ErrorCodeCase {
    std::int32_t origin;
    std::int32_t location;
    std::int32_t code;
    std::uint32_t shown;
};

TEST(ComposeErrorCodeTest, WorkedExamples) {
    const ErrorCodeCase cases[] = {
        {32, 726, 0xFF05, 0x22D6FF05}, // the location reaches into the origin's byte
        {32, 774, 0xFF00, 0x2306FF00},
        {0, 174, 0x1200, 0x00AE1200},
    };
    for (const ErrorCodeCase& c : cases)
        EXPECT_EQ(ComposeErrorCode(ErrorObject(c.origin, c.location, c.code)), c.shown)
            << std::hex << c.origin << ' ' << c.location << ' ' << c.code;
}

// The application object of this test program, as start-up would make it.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr)));
        ASSERT_TRUE(m_catcher.IsValid());
    }

    CWinApp m_app;
    MessageBoxCatcher m_catcher;
};

struct MessageCase {
    UINT id;
    UINT style;
    const wchar_t* text;
    std::vector<int> buttons;
};

TEST_F(MessageBoxTest, ShowMessageShowsTheStringUnderTheProductName) {
    const MessageCase cases[] = {
        {IDS_FORMAT_COMPLETE, MB_OK, L"Format Complete.", {IDOK}},
        {kIdWithoutText, MB_OK, L"", {IDOK}},
        {IDS_ERR_NOT_READY, MB_OKCANCEL, L"Drive is not ready.", {IDOK, IDCANCEL}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const MessageCase& c = cases[i];
        EXPECT_EQ(ShowMessage(nullptr, c.id, c.style), IDOK) << c.id;
        ASSERT_EQ(m_catcher.Boxes().size(), i + 1) << c.id;
        const MessageBoxCatcher::Box& box = m_catcher.Boxes()[i];
        EXPECT_EQ(box.caption, kProductCaption) << c.id;
        EXPECT_EQ(box.text, c.text) << c.id;
        EXPECT_EQ(box.buttons, c.buttons) << c.id;
        EXPECT_EQ(box.icon, nullptr) << c.id;
    }
}

TEST_F(MessageBoxTest, ReportErrorShowsTheCodeUnderTheProgramName) {
    ReportError(ErrorObject(32, 726, 0xFF05));
    ASSERT_EQ(m_catcher.Boxes().size(), 1u);
    const MessageBoxCatcher::Box& box = m_catcher.Boxes().front();
    EXPECT_EQ(box.caption, kProgramName);
    EXPECT_EQ(box.text, L"Unexpected Error! Error Code = 0x22D6FF05");
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    EXPECT_EQ(box.icon, ::LoadIconA(nullptr, IDI_EXCLAMATION));
}

} // namespace
