#pragma once

// The test program's own dialog and its controls.
#define IDD_PROBE 100
#define IDC_PROBE_TEXT 1000
