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
//   disk N bus sd|usb|mmc|scsi|ata|sata|unknown|NUMBER
//       (the STORAGE_BUS_TYPE its physical drive reports, sd unless given; only the SD bus takes SD commands)
//   The card's registers and data, as its SD commands on the volume read them:
//   disk N csd 1.0 c-size C c-size-mult M read-bl-len R [sector-size S]
//   disk N csd 2.0 c-size C [sector-size S]
//       (fields in any order; C up to 4095 in 1.0, 4194303 in 2.0; M up to 7, R up to 15, S up to 127,
//       127 unless given. Without a csd line: version 1.0 up to 2 GiB reported, in the smallest units
//       that hold the size, rounded down; version 2.0 with C = reported sectors / 1024 - 1 above)
//   disk N csd structure 2|3   (a reserved CSD_STRUCTURE in place of the CSD's own; the rest stays)
//   disk N scr none   (the card does not answer SEND_SCR; it answers unless told)
//   disk N sd-status protected-area VALUE   (SIZE_OF_PROTECTED_AREA as the card holds it; 0 unless given)
//   disk N sd-data secure|mkb|mid|challenge|response pattern SEED | bytes HEX
//       (what an area holds: HEX's bytes, then byte i is SEED + i mod 256; SEED is the area's read
//       command's index unless given: secure 18, mkb 43, mid 44, challenge 46, response 48. secure is
//       read by 18 and written by 25, challenge written by 45, response by 47; a write replaces what the
//       area held, until an sd-data line changes its fill)
//   drive L disk N | drive L held | drive L not-sd | drive L bios-unit UNIT
//   drive L volume {GUID}   (its volume name \\?\Volume{GUID}\; unless given, {ca4d5e00-0000-4000-8000-0000000000XX}
//       with XX the letter's code in hex, 45 for E:)
//   hub DDName results R... | hub DDInit handle H | hub mask M | hub missing DDName
//       (the mask as DDEnumSDDrive gives it: bit n for drive number n, E: is 0x20; without it, the SD drives)
//   hub drive L [protected N] [heads N] [spt N] [bytes-per-sector N] [status N]
//   library missing
//   fail REQUEST [volume|disk|vwin32|any] [after N] [times M]
//       (REQUEST as requests.cpp names them; GetTokenInformation counts only the calls with a buffer)
//   fail IOCTL_SFFDISK_DEVICE_COMMAND [volume|any] [index I] [after N] [times M]
//       (the SD commands, or only those with index I, fail with ERROR_IO_DEVICE)
//   log PATH
//   user admin|standard   (whether the token's groups hold Administrators; admin unless given)
//   token length-query-succeeds   (GetTokenInformation without a buffer answers TRUE)
// A disk or drive is defined before the lines that refer to it.
// Returns 0, or the 1-based number of the first line not understood.
int ParseScenario(const std::string& text, Scenario& scenario);
