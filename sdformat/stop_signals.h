#pragma once

// SIGINT and SIGTERM only note that the run is to stop, so that it stops
// between two writes and reports where, instead of dying in the middle of
// one. Signals the caller set to be ignored stay ignored.
void CatchStopSignals();

// The signal that asked the run to stop, or 0.
int StopSignal();
