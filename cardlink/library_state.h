#pragma once

#include "drive_table.h"
#include "handle_table.h"

// The library's process-wide state. Callers make one DD call at a time, so it
// has no lock.
struct LibraryState {
    bool initialised = false; // between DDSysInit and DDSysFini
    DriveTable drives;
    HandleTable handles;
};

LibraryState& Library();

// Brings the drive table up to date with the SD card drives of C: to Z:.
void ScanSDDrives();
