#pragma once

#include <windows.h>

#include "unique_handle.h"

// The test playing the formatter instance that is already running: it holds the
// instance mutex and publishes a window handle in the window mapping, as the
// running formatter does once its dialog is up.
class RunningInstance {
public:
    RunningInstance();
    RunningInstance(const RunningInstance&) = delete;
    RunningInstance& operator=(const RunningInstance&) = delete;

    // Both kernel objects are new: no other instance held them.
    bool IsValid() const { return m_valid; }
    // Puts the handle, as the 32-bit value the mapping holds, in the mapping.
    bool Publish(HWND window) const;

private:
    UniqueHandle m_mutex;
    UniqueHandle m_mapping;
    bool m_valid = false;
};
