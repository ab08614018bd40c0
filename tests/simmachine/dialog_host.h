#pragma once

#include <windows.h>

// What the control-channel tests and the program standing in for the
// formatter's dialog (dialog_host.cpp) agree on: its window, the commands it
// takes, what its title then says, and its exit codes.

constexpr wchar_t kHostWindowClass[] = L"SimDialogHost";

// WM_COMMAND ids, sent as from buttons.
enum HostCommand : WORD {
    kHostStart = IDOK,     // a worker thread writes four sectors to the first listed drive's disk
    kHostClose = IDCANCEL, // refused while the worker runs
    kHostHelp = IDHELP,    // starts the help viewer
    kHostExitNow = 100,    // ends the process at once, whatever runs
};

// Its title after each step: the drives listed (cards present in the SD
// drives), or what became of a command; the error code follows a failure.
constexpr wchar_t kTitleDrives[] = L"drives ";
constexpr wchar_t kTitleFormatting[] = L"formatting";
constexpr wchar_t kTitleBusy[] = L"busy";
constexpr wchar_t kTitleNoThread[] = L"no thread ";
constexpr wchar_t kTitleFormatted[] = L"formatted";
constexpr wchar_t kTitleWriteFailed[] = L"write failed ";
constexpr wchar_t kTitleHelpStarted[] = L"help started";
constexpr wchar_t kTitleHelpFailed[] = L"help failed ";

// Exit codes: the step of the administrator check that failed (as the
// dialog numbers them), or how it ended.
enum HostExit : DWORD {
    kHostClosed = 0,
    kHostNotAdmin = 1,
    kHostNoLibrary = 2,
    kHostNoWindow = 3,
    kHostEndedNow = 5,
    kHostNoToken = 208,
    kHostLengthKnown = 212,
    kHostNoGroups = 218,
    kHostNoSid = 224,
};
