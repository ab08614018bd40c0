#pragma once

#include <windows.h>
#include <commctrl.h>

#include "format_progress.h"
#include "progress_throttle.h"

// A format run's progress, sent to a progress bar control; the control's
// thread handles each message before the run goes on. Each message costs a
// switch to that thread and a repaint, so a position goes only when it moves
// the bar by a pixel, at most ten times a second.
class ProgressBarSink : public FormatProgress {
public:
    explicit ProgressBarSink(HWND progressBar) : m_hWnd(progressBar), m_throttle(WidthOf(progressBar), kIntervalMs) {}

    void SetRange(std::uint32_t upper) override {
        m_throttle.Start(upper);
        ::SendMessageW(m_hWnd, PBM_SETRANGE32, 0, static_cast<LPARAM>(upper));
    }
    void SetPos(std::uint32_t position) override {
        if (m_throttle.Passes(position, ::GetTickCount()))
            ::SendMessageW(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    }

private:
    static constexpr std::uint32_t kIntervalMs = 100;
    // Steps of a bar whose width cannot be read: finer than any bar's pixels.
    static constexpr std::uint32_t kStepsWithoutWidth = 1000;

    static std::uint32_t WidthOf(HWND bar) {
        RECT client = {};
        if (!::GetClientRect(bar, &client) || client.right <= 0)
            return kStepsWithoutWidth;
        return static_cast<std::uint32_t>(client.right);
    }

    HWND m_hWnd;
    ProgressThrottle m_throttle;
};
