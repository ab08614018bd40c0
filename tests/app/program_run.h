#pragma once

#include <windows.h>

#include <string>

#include "unique_handle.h"

// The exit code RunProgram reports for a program that did not start or did not
// end in time (it is ended then).
constexpr DWORD kProgramDidNotRun = 0xDEADC0DE;

// This test program's folder, with a trailing backslash: the build puts
// Cardwell.exe and the CARDHUB.DLL stand-in there too.
std::wstring OwnFolder();

// Handles the messages waiting for this thread, such as an activation that
// another process asked for.
void HandlePendingMessages();

// A program started with the given command-line arguments.
// CARDWELL_SIM_SCENARIO names the scenario file when one is given and is
// absent otherwise. With machineFromStart the CARDHUB.DLL stand-in beside it
// is loaded into the program before its first instruction runs, so that the
// simulated machine answers even the calls made before the program loads
// the library itself. A program still running when the object goes is ended.
class RunningProgram {
public:
    RunningProgram(const std::wstring& program, const std::wstring& arguments, const std::wstring& scenario,
                   bool machineFromStart = false);
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram();

    bool IsStarted() const { return m_process.IsValid(); }
    DWORD ProcessId() const { return m_dwProcessId; }
    // Waits for the program to end, handling this thread's messages meanwhile
    // so that the test's own windows answer; its exit code, or
    // kProgramDidNotRun when it did not start or did not end in time (it is
    // ended then).
    DWORD Wait(DWORD timeoutMs = 60000);

private:
    UniqueHandle m_process;
    DWORD m_dwProcessId = 0;
};

// Starts a program as RunningProgram does and waits for its exit code.
DWORD RunProgram(const std::wstring& program, const std::wstring& arguments, const std::wstring& scenario = L"",
                 DWORD timeoutMs = 60000);
