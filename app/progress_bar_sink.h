#pragma once

#include <windows.h>
#include <commctrl.h>

#include "format_progress.h"

// A format run's progress, sent to a progress bar control; the control's
// thread handles each message before the run goes on.
class ProgressBarSink : public FormatProgress {
public:
    explicit ProgressBarSink(HWND progressBar) : m_hWnd(progressBar) {}

    void SetRange(std::uint32_t upper) override {
        ::SendMessageW(m_hWnd, PBM_SETRANGE32, 0, static_cast<LPARAM>(upper));
    }
    void SetPos(std::uint32_t position) override {
        ::SendMessageW(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    }

private:
    HWND m_hWnd;
};
