// How a window object's messages reach its handlers: its own table first,
// then the table of the class it derives from, then the window's own
// procedure; commands by control id and notification code; and nothing
// thrown ever leaves the window procedure.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "test_app.h"
#include "wnd.h"

namespace {

constexpr UINT kShared = WM_APP + 1;     // in both tables
constexpr UINT kBaseOnly = WM_APP + 2;   // in the base class's table only
constexpr UINT kThrows = WM_APP + 3;     // its handler throws
constexpr UINT kUnhandled = WM_APP + 4;  // in no table
constexpr int kApplyId = 300;            // a button of the base class's table
constexpr int kNameId = 301;             // an edit control of the derived class's table

// Records which handler took each message.
class BaseWindow : public CWnd {
public:
    // A static control of its own, with its messages routed through the tables.
    void Create() {
        const HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                              ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        SubclassWindow(window);
    }
    ~BaseWindow() override {
        if (m_hWnd)
            ::DestroyWindow(m_hWnd);
    }

    std::vector<std::string> m_handled;

protected:
    LRESULT OnShared(WPARAM, LPARAM) { return Handled("base shared", 1); }
    LRESULT OnBaseOnly(WPARAM, LPARAM) { return Handled("base only", 2); }
    void OnApply() { Handled("base apply", 0); }

    LRESULT Handled(const char* name, LRESULT result) {
        m_handled.push_back(name);
        return result;
    }

    DECLARE_MESSAGE_MAP()
};

class DerivedWindow : public BaseWindow {
protected:
    LRESULT OnShared(WPARAM, LPARAM) { return Handled("derived shared", 3); }
    void OnNameChanged() { Handled("derived name", 0); }
    LRESULT OnThrows(WPARAM, LPARAM) { throw std::runtime_error("a handler's fault"); }
    // Sends itself a message whose handler throws, then lets the window's
    // own procedure set the text: the message it is handling must be intact.
    void OnSetText() {
        SendMessage(kThrows);
        Default();
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWindow, CWnd)
    ON_MESSAGE(kShared, OnShared)
    ON_MESSAGE(kBaseOnly, OnBaseOnly)
    ON_BN_CLICKED(kApplyId, OnApply)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(DerivedWindow, BaseWindow)
    ON_MESSAGE(kShared, OnShared)
    ON_CONTROL(EN_CHANGE, kNameId, OnNameChanged)
    ON_MESSAGE(kThrows, OnThrows)
    ON_MESSAGE_VOID(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

using Names = std::vector<std::string>;

LRESULT Command(const CWnd& window, int id, UINT code) {
    return window.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0);
}

class MessageRoutingTest : public FrameworkTest {};

TEST_F(MessageRoutingTest, TheClassesOwnTableComesFirstThenItsBasesThenTheWindowsProcedure) {
    DerivedWindow derived;
    ASSERT_NO_FATAL_FAILURE(derived.Create());
    EXPECT_EQ(derived.SendMessage(kShared), 3);
    EXPECT_EQ(derived.SendMessage(kBaseOnly), 2);
    EXPECT_EQ(derived.m_handled, (Names{"derived shared", "base only"}));

    // No entry: the static control's own procedure answers.
    EXPECT_EQ(derived.SendMessage(kUnhandled), 0);
    EXPECT_EQ(derived.SendMessage(WM_GETTEXTLENGTH), 0);
    EXPECT_EQ(derived.m_handled.size(), 2u);

    // The base class's window knows nothing of the derived class's table.
    BaseWindow base;
    ASSERT_NO_FATAL_FAILURE(base.Create());
    EXPECT_EQ(base.SendMessage(kShared), 1);
    EXPECT_EQ(base.SendMessage(kThrows), 0);
    EXPECT_EQ(base.m_handled, Names{"base shared"});
    EXPECT_EQ(m_app.m_failures, 0);
}

TEST_F(MessageRoutingTest, ACommandReachesTheEntryOfItsIdAndCodeOnly) {
    DerivedWindow window;
    ASSERT_NO_FATAL_FAILURE(window.Create());
    const struct {
        int id;
        UINT code;
        const char* handler; // or null: no entry takes it
    } commands[] = {
        {kApplyId, BN_CLICKED, "base apply"},
        {kApplyId, BN_DOUBLECLICKED, nullptr},
        {kNameId, EN_CHANGE, "derived name"},
        {kNameId, BN_CLICKED, nullptr},
        {kApplyId, EN_CHANGE, nullptr},
        {kApplyId + 10, BN_CLICKED, nullptr},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(std::to_string(command.id) + " " + std::to_string(command.code));
        window.m_handled.clear();
        EXPECT_EQ(Command(window, command.id, command.code), 0);
        EXPECT_EQ(window.m_handled, command.handler ? Names{command.handler} : Names{});
    }
}

TEST_F(MessageRoutingTest, WhatAHandlerThrowsIsReportedOnceAndTheMessageCountsAsHandled) {
    DerivedWindow window;
    ASSERT_NO_FATAL_FAILURE(window.Create());
    EXPECT_EQ(window.SendMessage(kThrows, 1, 2), 0);
    EXPECT_EQ(m_app.m_failures, 1);
    // The window goes on working.
    EXPECT_EQ(window.SendMessage(kShared), 3);

    // A nested message that throws leaves the outer one intact for its default processing.
    ::SetWindowTextW(window.m_hWnd, L"kept");
    EXPECT_EQ(m_app.m_failures, 2);
    wchar_t text[16] = L"";
    ::GetWindowTextW(window.m_hWnd, text, 16);
    EXPECT_STREQ(text, L"kept");
}

} // namespace
