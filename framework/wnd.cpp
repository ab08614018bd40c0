#include "wnd.h"

#include "win_app.h"

namespace {
const wchar_t kWindowProperty[] = L"CardwellFrameworkWnd";
}

CWnd::~CWnd() {
    UnsubclassWindow();
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
    return static_cast<CWnd*>(::GetPropW(window, kWindowProperty));
}

std::wstring CWnd::GetWindowText() const {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(m_hWnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(m_hWnd, &text[0], static_cast<int>(text.size()))));
    return text;
}

void CWnd::ScreenToClient(RECT* rect) const {
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2);
}

void CWnd::SubclassWindow(HWND window) {
    m_hWnd = window;
    ::SetPropW(window, kWindowProperty, this);
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc)));
}

void CWnd::UnsubclassWindow() {
    if (!m_pfnSuper)
        return;
    if (::IsWindow(m_hWnd)) {
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        ::RemovePropW(m_hWnd, kWindowProperty);
    }
    m_pfnSuper = nullptr;
}

// The one way the system calls into a window object: nothing thrown may
// cross it, so what the object's own handlers did not catch is reported here
// and the message counts as handled.
LRESULT CALLBACK CWnd::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* self = FromHandlePermanent(window);
    if (!self)
        return ::DefWindowProcW(window, message, wParam, lParam);
    // Default needs the message being handled; handlers may nest messages.
    struct Current {
        CWnd& window;
        CurrentMessage outer;
        ~Current() { window.m_current = outer; }
    } current{*self, self->m_current};
    self->m_current = {message, wParam, lParam};
    LRESULT result = 0;
    try {
        result = self->WindowProc(message, wParam, lParam);
    } catch (...) {
        if (CWinApp* app = AfxGetApp())
            app->ReportCallbackFailure();
    }
    // The window is gone: the object lets go of it too.
    if (message == WM_NCDESTROY) {
        self->UnsubclassWindow();
        self->m_hWnd = nullptr;
    }
    return result;
}

LRESULT CWnd::Default() {
    return ::CallWindowProcW(m_pfnSuper, m_hWnd, m_current.message, m_current.wParam, m_current.lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (OnWndMsg(message, wParam, lParam, &result))
        return result;
    return Default();
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 0;
        return TRUE;
    }
    const MessageEntry* entry = FindEntry(message, 0, 0);
    if (!entry)
        return FALSE;
    *result = entry->handler(*this, wParam, lParam);
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
}

BOOL CWnd::OnCmdMsg(UINT id, int code) {
    const MessageEntry* entry = FindEntry(WM_COMMAND, id, static_cast<UINT>(code));
    if (!entry)
        return FALSE;
    entry->handler(*this, MAKEWPARAM(id, code), 0);
    return TRUE;
}

const MessageMap* CWnd::GetThisMessageMap() {
    static const MessageEntry entries[] = {{0, 0, 0, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

const MessageEntry* CWnd::FindEntry(UINT message, UINT id, UINT code) const {
    for (const MessageMap* map = GetMessageMap(); map; map = map->base)
        for (const MessageEntry* entry = map->entries; entry->handler; ++entry)
            if (entry->message == message && entry->id == id && entry->code == code)
                return entry;
    return nullptr;
}
