#pragma once

#include <windows.h>

#include <string>

#include "running_machine.h"
#include "unique_handle.h"

// A program started for a test with the simulated machine of the CARDHUB.DLL
// beside it installed before the program's first instruction, and with the
// machine's control channel open. So even what the program does before it
// loads the library itself (an administrator check, say) meets the machine;
// the program's own load of the library later finds it loaded.
//
// The stand-in is loaded by a thread of this process's making in the
// suspended program; the program runs once the channel answers.
class MachineProgram {
public:
    // Starts the program with the arguments and the scenario file; throws
    // std::runtime_error when it cannot (a scenario the stand-in refuses: the
    // stand-in says why on the standard error it shares with this process).
    MachineProgram(const std::wstring& program, const std::wstring& arguments, const std::wstring& scenario);
    MachineProgram(const MachineProgram&) = delete;
    MachineProgram& operator=(const MachineProgram&) = delete;
    // A program still running is ended, so that no failed test leaves it behind.
    ~MachineProgram();

    DWORD ProcessId() const { return m_processId; }
    HANDLE Process() const { return m_process.Get(); }
    const RunningMachine& Machine() const { return m_machine; }

    // True and the exit code once the program has ended; false when the time passed first.
    bool WaitForExit(DWORD timeoutMs, DWORD& exitCode) const;
    // A top-level window of the program of that class once it exists, or
    // null when the time passed first.
    HWND WaitForWindow(const wchar_t* className, DWORD timeoutMs) const;

private:
    UniqueHandle m_process;
    DWORD m_processId = 0;
    RunningMachine m_machine;
};
