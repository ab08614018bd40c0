#include "message_box_catcher.h"

namespace {

// The static control that holds a message box's text.
constexpr int kTextId = 0xFFFF;
constexpr int kButtonIds[] = {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDTRYAGAIN, IDCONTINUE};

MessageBoxCatcher* g_catcher = nullptr;

std::wstring ClassOf(HWND window) {
    wchar_t name[64];
    const int length = ::GetClassNameW(window, name, 64);
    return std::wstring(name, length > 0 ? length : 0);
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, &text[0], static_cast<int>(text.size()))));
    return text;
}

bool IsMessageBox(HWND window) {
    const HWND text = ::GetDlgItem(window, kTextId);
    return ClassOf(window) == L"#32770" && text && _wcsicmp(ClassOf(text).c_str(), L"Static") == 0;
}

// Shown once the box is: a template may hold controls that the box hides.
bool IsShown(HWND control) {
    return control && (::GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE);
}

BOOL CALLBACK FindIcon(HWND child, LPARAM found) {
    if (!IsShown(child) || _wcsicmp(ClassOf(child).c_str(), L"Static") != 0)
        return TRUE;
    const HICON icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
    if (!icon)
        return TRUE;
    *reinterpret_cast<HICON*>(found) = icon;
    return FALSE;
}

} // namespace

MessageBoxCatcher::MessageBoxCatcher() {
    if (g_catcher)
        return;
    m_hook = ::SetWindowsHookExW(WH_CBT, OnCbt, nullptr, ::GetCurrentThreadId());
    if (m_hook)
        g_catcher = this;
}

MessageBoxCatcher::~MessageBoxCatcher() {
    if (!m_hook)
        return;
    ::UnhookWindowsHookEx(m_hook);
    g_catcher = nullptr;
}

LRESULT CALLBACK MessageBoxCatcher::OnCbt(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && g_catcher && IsMessageBox(reinterpret_cast<HWND>(wParam)))
        g_catcher->Catch(reinterpret_cast<HWND>(wParam));
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void MessageBoxCatcher::Catch(HWND window) {
    if (window == m_lastBox)
        return;
    m_lastBox = window;
    Box box;
    box.caption = TextOf(window);
    box.text = TextOf(::GetDlgItem(window, kTextId));
    ::EnumChildWindows(window, FindIcon, reinterpret_cast<LPARAM>(&box.icon));
    for (const int id : kButtonIds)
        if (IsShown(::GetDlgItem(window, id)))
            box.buttons.push_back(id);
    m_boxes.push_back(box);
    // Handled once the box's own loop runs, after this activation.
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}
