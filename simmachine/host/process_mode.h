#pragma once

#include <windows.h>

// The machine in the library that holds it, from its load to its unload. In
// a whole program run as shipped against the scenario file that the variable
// CARDWELL_SIM_SCENARIO names, the library loads that scenario and installs
// the machine into the program (and into the device manager library the
// program loads later) as it is loaded, and leaves the log behind at exit.

// The DllMain of a library that holds the machine; `isHub`: the library is
// the test stand-in CARDHUB.DLL itself. At the process's attach it returns
// FALSE when the scenario cannot be used: the library then refuses to load,
// and says why on stderr. At detach it writes the log where the scenario
// asks, flushes image files and takes every patch back.
BOOL MachineLibraryMain(HMODULE library, DWORD reason, bool isHub);
