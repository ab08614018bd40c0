#pragma once

#include <windows.h>

#include <map>

// The threads a program started through CreateThread, numbered from 1 in the
// order they were made, and each thread's execution state as
// SetThreadExecutionState keeps it.
class ThreadRegistry {
public:
    // The new thread's number.
    unsigned Add(DWORD threadId);
    // 0 for a thread that was not started through the machine.
    unsigned NumberOf(DWORD threadId) const;
    // Takes new flags for a thread, which last only with ES_CONTINUOUS; the state before.
    EXECUTION_STATE SetState(DWORD threadId, EXECUTION_STATE flags);

private:
    std::map<DWORD, unsigned> m_numbers;
    std::map<DWORD, EXECUTION_STATE> m_states;
};
