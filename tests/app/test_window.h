#pragma once

#include <windows.h>

// A visible top-level window of the test's own, destroyed with the object.
class TestWindow {
public:
    explicit TestWindow(const wchar_t* title)
        : m_window(::CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                     nullptr, ::GetModuleHandleW(nullptr), nullptr)) {}
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    ~TestWindow() {
        if (m_window)
            ::DestroyWindow(m_window);
    }

    HWND Get() const { return m_window; }

private:
    HWND m_window;
};
