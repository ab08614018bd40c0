#pragma once

#include <string>

#include "scenario.h"

// Reads a scenario: one statement a line, '#' starts a comment, numbers in
// decimal or 0x hex.
//   system nt|9x|win32s MAJOR MINOR BUILD
//   disk N sectors COUNT | disk N file PATH | disk N write-protected | disk N pull-after-writes WRITES
//   disk N reports COUNT   (the size it answers, at least what it holds; transfers reach only that)
//   disk N hold-after-writes WRITES [for MS]   (the write after the first WRITES waits until a test
//       releases it, at most MS, 60000 unless given; once; see control_protocol.h)
//   drive L disk N | drive L held | drive L not-sd | drive L bios-unit UNIT
//   hub DDName results R... | hub DDInit handle H | hub mask M | hub missing DDName
//       (the mask as DDEnumSDDrive gives it: bit n for drive number n, E: is 0x20; without it, the SD drives)
//   hub drive L [protected N] [heads N] [spt N] [bytes-per-sector N] [status N]
//   library missing
//   fail REQUEST [volume|disk|vwin32|any] [after N] [times M]
//       (REQUEST as requests.cpp names them; GetTokenInformation counts only the calls with a buffer)
//   log PATH
//   user admin|standard   (whether the token's groups hold Administrators; admin unless given)
//   token length-query-succeeds   (GetTokenInformation without a buffer answers TRUE)
// A disk or drive is defined before the lines that refer to it.
// Returns 0, or the 1-based number of the first line not understood.
int ParseScenario(const std::string& text, Scenario& scenario);
