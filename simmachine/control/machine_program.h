#pragma once

#include <windows.h>

#include <string>

#include "running_machine.h"
#include "unique_handle.h"

// A program started for a test with the simulated machine installed before
// the program's first instruction, and with the machine's control channel
// open. So even what the program does before it loads the device manager
// library itself (an administrator check, say) meets the machine. The machine
// comes from the test stand-in CARDHUB.DLL beside the program, which the
// program's own load later finds loaded; or from SIMMACHINE.DLL, for a
// program beside its own CARDHUB.DLL, which then gets the machine when the
// program loads it.
//
// The library is loaded by a thread of this process's making in the
// suspended program; the program runs once the channel answers.
class MachineProgram {
public:
    // Starts the program with the arguments and the scenario file, the
    // machine from `machineLibrary` (a path; empty: the stand-in beside the
    // program); throws std::runtime_error when it cannot (a scenario the
    // library refuses: it says why on the standard error it shares with this process).
    MachineProgram(const std::wstring& program, const std::wstring& arguments, const std::wstring& scenario,
                   const std::wstring& machineLibrary = std::wstring());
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
