// Threads the program starts, and what it asks of the power management from them.
#include "machine.h"
#include "replacements.h"
#include "text.h"

// A real thread, numbered in the log; SetThreadExecutionState names the thread by that number.
HANDLE WINAPI SimCreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                              LPVOID parameter, DWORD flags, LPDWORD threadId) {
    const std::string line = "CreateThread stack=" + std::to_string(stackSize) + " flags=" + Hex(flags);
    const bool refused = WithMachine(true, [](Machine& machine) { return machine.Faults().Fails(Request::kCreateThread); });
    if (refused) {
        Record(line, false);
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Made suspended, so that it has its number before it can ask anything.
    DWORD id = 0;
    UniqueHandle thread(::CreateThread(security, stackSize, start, parameter, flags | CREATE_SUSPENDED, &id));
    DWORD error = ::GetLastError();
    if (thread.IsValid()) {
        WithMachine(false, [&](Machine& machine) {
            machine.Log().Add(line + " thread=" + std::to_string(machine.Threads().Add(id)));
            return true;
        });
        if ((flags & CREATE_SUSPENDED) || ::ResumeThread(thread.Get()) != static_cast<DWORD>(-1)) {
            if (threadId)
                *threadId = id;
            return thread.Release();
        }
        // A thread that cannot run is ended before it ever starts.
        error = ::GetLastError();
        ::TerminateThread(thread.Get(), 0);
        thread.Reset();
    }
    Record(line, false);
    ::SetLastError(error);
    return nullptr;
}

// Logged only: the machine running the tests is kept awake by nobody's thread.
EXECUTION_STATE WINAPI SimSetThreadExecutionState(EXECUTION_STATE flags) {
    const DWORD thread = ::GetCurrentThreadId();
    return WithMachine(EXECUTION_STATE(0), [&](Machine& machine) {
        const EXECUTION_STATE previous = machine.Threads().SetState(thread, flags);
        machine.Log().Add("SetThreadExecutionState " + Hex(flags) +
                          " thread=" + std::to_string(machine.Threads().NumberOf(thread)));
        return previous;
    });
}
