#pragma once

#include <windows.h>

// The libraries that hold the simulated machine: their file names, and the
// exports through which tests drive the machine inside them (plain C, cdecl,
// as the DD functions).

// The device manager library's name: that of the test stand-in beside the
// test programs, which holds the machine and answers the DD functions.
constexpr wchar_t kHubLibraryName[] = L"CARDHUB.DLL";
// The machine alone, for a program or test that brings its own device manager.
constexpr wchar_t kMachineLibraryName[] = L"SIMMACHINE.DLL";

// Names the scenario file that a whole program under test runs against.
constexpr wchar_t kScenarioVariable[] = L"CARDWELL_SIM_SCENARIO";
// Set, to anything, for a program whose machine a test drives while it runs
// through the control channel (control_protocol.h).
constexpr wchar_t kControlVariable[] = L"CARDWELL_SIM_CONTROL";

extern "C" {
// Resets the machine and loads a scenario text: 0, or the 1-based number of
// the first bad line (nothing is loaded then), or -1 when out of memory.
typedef int(__cdecl* SimLoadScenarioFn)(const char* text);
// Routes a module's imports to the machine, and back. Both may be repeated.
// The threads a test program starts stay its own.
typedef int(__cdecl* SimInstallFn)(HMODULE module);
typedef void(__cdecl* SimUninstallFn)();
// Puts one module's imports back: a library under test, before it is freed.
typedef void(__cdecl* SimUninstallModuleFn)(HMODULE module);
// Copies the call log, one line per call; returns the length it needs, and
// ends it with a NUL when it fits.
typedef int(__cdecl* SimGetLogFn)(char* buffer, int size);
typedef void(__cdecl* SimClearLogFn)();
// A disk's sectors, whatever the card's state; 0 or a Win32 error code.
typedef int(__cdecl* SimReadDiskFn)(int disk, unsigned first, unsigned count, void* out);
typedef int(__cdecl* SimWriteDiskFn)(int disk, unsigned first, unsigned count, const void* in);
// Writes a disk's whole image into a file (UTF-8 path); 0 or a Win32 error code.
typedef int(__cdecl* SimSaveDiskFn)(int disk, const char* path);
// VirtualAlloc blocks served and not yet released.
typedef int(__cdecl* SimOutstandingAllocationsFn)();
// Device handles, stand-in objects (tokens, programs) and device information
// sets given out and not yet closed, whichever scenario they came from.
typedef int(__cdecl* SimOpenHandlesFn)();
// Answers a request of the control channel on this process's machine: the
// reply, which SimFreeReply frees; null when out of memory.
typedef char*(__cdecl* SimControlFn)(const char* request);
typedef void(__cdecl* SimFreeReplyFn)(char* reply);
}
