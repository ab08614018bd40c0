#pragma once

// The extension's file names. The 64-bit one lies in the same program folder
// as the 32-bit one, beside the 32-bit formatter that both start, so it has a
// name of its own. Read by the resource script, whose version block names the
// file, and by the tests, which load and read both.
#define CARDSHEL_FILE_NAME_32 "CARDSHEL.dll"
#define CARDSHEL_FILE_NAME_64 "CARDSHEL64.dll"

// This architecture's.
#ifdef _WIN64
#define CARDSHEL_FILE_NAME CARDSHEL_FILE_NAME_64
#else
#define CARDSHEL_FILE_NAME CARDSHEL_FILE_NAME_32
#endif
