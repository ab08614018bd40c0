#pragma once

#include <windows.h>

#include <string>

// The exit code RunProgram reports for a program that did not start or did not
// end in time (it is ended then).
constexpr DWORD kProgramDidNotRun = 0xDEADC0DE;

// Handles the messages waiting for this thread, such as an activation that
// another process asked for.
void HandlePendingMessages();

// Starts a program with the given command-line arguments and waits for it,
// handling this thread's messages meanwhile so that the test's own windows
// answer. CARDWELL_SIM_SCENARIO names the scenario file when one is given and
// is absent otherwise. Returns the exit code.
DWORD RunProgram(const std::wstring& program, const std::wstring& arguments, const std::wstring& scenario = L"",
                 DWORD timeoutMs = 60000);
