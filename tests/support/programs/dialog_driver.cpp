#include "dialog_driver.h"

#include <commctrl.h>

#include <algorithm>

#include "program_run.h"

namespace {

// The message box's text is the static with this id.
constexpr int kBoxTextId = 0xFFFF;
constexpr int kDriveListId = 1000;

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = L"";
    ::GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    const LRESULT length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

struct Search {
    DWORD processId;
    int childId;
    bool box;
    const wchar_t* caption; // or null for any
    HWND found;
    std::vector<HWND>* all; // or null: the first match ends the search
};

BOOL CALLBACK Visit(HWND window, LPARAM parameter) {
    Search& search = *reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search.processId || !::IsWindowVisible(window) || ClassOf(window) != L"#32770")
        return TRUE;
    const bool mainDialog = ::GetDlgItem(window, kDriveListId) != nullptr;
    bool matches = search.box ? !mainDialog && ::GetDlgItem(window, kBoxTextId) != nullptr
                              : search.childId == 0 || ::GetDlgItem(window, search.childId) != nullptr;
    if (search.caption && TextOf(window) != search.caption)
        matches = false;
    if (!matches)
        return TRUE;
    search.found = window;
    if (!search.all)
        return FALSE;
    search.all->push_back(window);
    return TRUE;
}

HWND Find(DWORD processId, int childId, bool box, const wchar_t* caption = nullptr) {
    Search search{processId, childId, box, caption, nullptr, nullptr};
    ::EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Polls, handling this thread's messages, until found() answers non-null.
template <typename Found>
auto WaitFor(DWORD timeoutMs, Found found) -> decltype(found()) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (auto result = found())
            return result;
        if (::GetTickCount() - start >= timeoutMs)
            return {};
        HandlePendingMessages();
        ::Sleep(10);
    }
}

BOOL CALLBACK CollectButton(HWND child, LPARAM parameter) {
    if (ClassOf(child) == L"Button")
        reinterpret_cast<std::vector<int>*>(parameter)->push_back(::GetDlgCtrlID(child));
    return TRUE;
}

ShownBox ReadBox(HWND window) {
    ShownBox box;
    box.window = window;
    if (!window)
        return box;
    box.caption = TextOf(window);
    box.text = TextOf(::GetDlgItem(window, kBoxTextId));
    ::EnumChildWindows(window, &CollectButton, reinterpret_cast<LPARAM>(&box.buttons));
    std::sort(box.buttons.begin(), box.buttons.end());
    return box;
}

} // namespace

HWND FindProcessDialog(DWORD processId, int childId) {
    return Find(processId, childId, false);
}

HWND WaitForMainDialog(DWORD processId, DWORD timeoutMs) {
    return WaitFor(timeoutMs, [&] { return Find(processId, kDriveListId, false); });
}

HWND WaitForDialog(DWORD processId, const std::wstring& caption, DWORD timeoutMs) {
    return WaitFor(timeoutMs, [&] { return Find(processId, 0, false, caption.c_str()); });
}

ShownBox WaitForMessageBox(DWORD processId, DWORD timeoutMs) {
    return ReadBox(WaitFor(timeoutMs, [&] { return Find(processId, 0, true); }));
}

std::vector<ShownBox> MessageBoxes(DWORD processId) {
    std::vector<HWND> windows;
    Search search{processId, 0, true, nullptr, nullptr, &windows};
    ::EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
    std::vector<ShownBox> boxes;
    for (const HWND window : windows)
        boxes.push_back(ReadBox(window));
    return boxes;
}

void Answer(const ShownBox& box, int buttonId) {
    ::PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(box.window, buttonId)));
}

bool WaitUntilGone(HWND window, DWORD timeoutMs) {
    return WaitFor(timeoutMs, [&] { return !::IsWindow(window); });
}

std::vector<ShownControl> DialogControls(HWND dialog) {
    std::vector<ShownControl> controls;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ShownControl control{child, ::GetDlgCtrlID(child), TextOf(child), {}};
        ::GetWindowRect(child, &control.place);
        ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&control.place), 2);
        controls.push_back(control);
    }
    return controls;
}

namespace {

BOOL CALLBACK CollectText(HWND child, LPARAM texts) {
    reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(TextOf(child));
    return TRUE;
}

} // namespace

std::vector<std::wstring> DescendantTexts(HWND window) {
    std::vector<std::wstring> texts;
    // EnumChildWindows visits the children's children too.
    ::EnumChildWindows(window, &CollectText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

std::wstring ControlText(HWND dialog, int id) {
    return TextOf(::GetDlgItem(dialog, id));
}

bool IsControlEnabled(HWND dialog, int id) {
    return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE;
}

int ButtonCheck(HWND dialog, int id) {
    return static_cast<int>(::SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

std::vector<std::wstring> ListItems(HWND dialog, int id) {
    std::vector<std::wstring> items;
    const int count = static_cast<int>(::SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[64] = L"";
        ::SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

int ListSelection(HWND dialog, int id) {
    return static_cast<int>(::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

void SelectListItem(HWND dialog, int id, int index) {
    const HWND list = ::GetDlgItem(dialog, id);
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void Click(HWND dialog, int id) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

void ClickRadio(HWND dialog, int id) {
    ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

int ProgressPosition(HWND dialog, int id) {
    return static_cast<int>(::SendDlgItemMessageW(dialog, id, PBM_GETPOS, 0, 0));
}

int ProgressUpper(HWND dialog, int id) {
    return static_cast<int>(::SendDlgItemMessageW(dialog, id, PBM_GETRANGE, FALSE, 0));
}
