#pragma once

#include <windows.h>

// A whole program run as shipped against the scenario file that the variable
// CARDWELL_SIM_SCENARIO names: the stand-in loads it and installs the machine
// into the program when it is loaded, and leaves the log behind at exit.

// True when there is nothing to do or it is done; false when the scenario
// cannot be used (the stand-in then refuses to load, and says why on stderr).
bool StartProcessMode(HMODULE hub);

// Writes the log where the scenario asks and flushes image files.
void FinishProcessMode();
