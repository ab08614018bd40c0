#pragma once

#include <windows.h>

// The machine in the library that holds it, from its load to its unload. In
// a whole program run as shipped against the scenario file that the variable
// CARDWELL_SIM_SCENARIO names, the library loads that scenario and installs
// the machine into the program (and into the device manager library the
// program loads later) as it is loaded, and leaves the log behind at exit.

// At DLL_PROCESS_ATTACH of the machine's library; `isHub`: the library is
// the test stand-in CARDHUB.DLL itself. False when the scenario cannot be
// used: the library then refuses to load, and says why on stderr.
bool AttachMachine(HMODULE library, bool isHub);

// At DLL_PROCESS_DETACH: writes the log where the scenario asks, flushes
// image files and takes every patch back.
void DetachMachine();
