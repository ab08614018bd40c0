#pragma once

#include <windows.h>

#include <string>
#include <vector>

// While it lives, every message box this thread shows is recorded and closed
// with its OK button as soon as it is activated: no test waits for a click.
class MessageBoxCatcher {
public:
    struct Box {
        std::wstring caption;
        std::wstring text;
        HICON icon = nullptr;     // the icon shown, if any
        std::vector<int> buttons; // the command ids of its buttons, in id order
    };

    MessageBoxCatcher();
    MessageBoxCatcher(const MessageBoxCatcher&) = delete;
    MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;
    ~MessageBoxCatcher();

    bool IsValid() const { return m_hook != nullptr; }
    const std::vector<Box>& Boxes() const { return m_boxes; }

private:
    static LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam);
    void Catch(HWND box);

    HHOOK m_hook = nullptr;
    HWND m_lastBox = nullptr; // caught already: a box may be activated again before it closes
    std::vector<Box> m_boxes;
};
