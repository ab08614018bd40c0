#pragma once

#include <string>

#include "scenario.h"

// Reads a scenario: one statement a line, a word that starts with '#' starts a comment, numbers in
// decimal or 0x hex.
//   system nt|9x|win32s MAJOR MINOR BUILD
//   disk N sectors COUNT | disk N file PATH | disk N write-protected | disk N pull-after-writes WRITES
//   disk N reports COUNT   (the size it answers, at least what it holds; transfers reach only that)
//   disk N hold-after-writes WRITES [for MS]   (the write after the first WRITES waits until a test
//       releases it, at most MS, 60000 unless given; once; see control_protocol.h)
//   disk N bus sd|usb|mmc|scsi|atapi|ata|sata|raid|virtual|file-backed-virtual|spaces|nvme|unknown|NUMBER
//       (the STORAGE_BUS_TYPE its physical drive reports; only the SD bus takes SD commands)
//   disk N removable-media yes|no   (the RemovableMedia flag of its device descriptor)
//   disk N vendor TEXT | disk N product TEXT
//       (its INQUIRY strings, up to 8 and 16 characters, spaces inside kept; USB disks report them
//       padded with spaces to 8 and 16, as SCSI devices do)
//       Unless given, bus, flag and strings follow from the attach line of a drive on the disk (see
//       attachment.cpp: SD slot sd, yes, "" and "SD04G"; card reader usb, yes, "Generic-" and "SD/MMC";
//       USB stick usb, yes, "Generic" and "Flash Disk"; USB disk usb, no, "Generic" and "External HDD";
//       fixed disk ata, no; CD-ROM atapi, yes); without one: sd, yes, no strings.
//   disk N media absent|present   (absent: a reader's slot without a card, which answers as a pulled
//       card does: ERROR_NOT_READY to every request that needs the medium, ERROR_DEVICE_NOT_CONNECTED to
//       transfers; present unless given)
//   disk N floppy   (a floppy drive: its media types give the 3.5-inch 1.44 MB type)
//   disk N sd-answer-header INDEX data-size BYTES | direction read|write
//       (the SD bus driver's answer to command INDEX carries that data size or direction in its header,
//       whatever the record said; the data it moves is still as the record said)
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
//   drive L spans DISK...   (its volume lies on these disks too, after its own: more disk extents)
//   drive L volume {GUID}   (its volume name \\?\Volume{GUID}\; unless given, {ca4d5e00-0000-4000-8000-0000000000XX}
//       with XX the letter's code in hex, 45 for E:)
//   Where a drive sits in the device tree (after its drive line; without it, a removable drive that no
//   device enumeration finds):
//   drive L attach sd-slot|card-reader [usbstor-sd] [lun K]|usb-stick [lun K]|usb-disk [lun K]|fixed-disk|
//       cd-rom|network
//       sd-slot: a disk on the SD bus, SD\VID_03&OID_5344&PID_SD04G&REV_8.0\5&3A1B2C&0&N (N the disk's
//         number), compatible ID SD\CLASS_STORAGE, its volume its child;
//       card-reader: USBSTOR\DISK&VEN_GENERIC&PROD_SD/MMC&REV_1.00\0000000000N&0, compatible IDs
//         USBSTOR\Disk USBSTOR\RAW GenDisk (usbstor-sd: USBSTOR\SD second), its volume below
//         ROOT\VOLMGR\0000 and its one removal relation, below the controller USB\VID_0000&PID_0001\0000000000N;
//         lun K: the reader's slot K, a disk of its own whose IDs carry N - K and end in &K (K up to 7 and
//         below N), below the same controller as the slot on disk N - K;
//       usb-stick: a USB disk as the reader but PROD_FLASH_DISK&REV_8.07 and never USBSTOR\SD;
//       usb-disk: the same with PROD_EXTERNAL_HDD&REV_1.00; DRIVE_FIXED;
//       fixed-disk: an IDE disk, compatible ID GenDisk, its volume below the volume manager, no removal
//         relations; DRIVE_FIXED;
//       cd-rom: an IDE CD-ROM, compatible ID GenCdRom, in the CD-ROM enumeration only; DRIVE_CDROM;
//       network: in no enumeration; DRIVE_REMOTE.
//       Volume IDs are STORAGE\VOLUME\_??_ID#{53F56307-B6BF-11D0-94F2-00A0C91EFB8B} with ID the disk's,
//       its backslashes as '#'; interface paths \\?\ID#{INTERFACE GUID} in lower case, likewise.
//       Device numbers are the disk's number. The attach line of a disk's first drive gives the disk's bus,
//       removable-media flag and INQUIRY strings where the disk's lines do not.
//   drive L disk-id ID   (up to 140 characters)   | drive L volume-id ID   (up to 199)
//   drive L compatible-ids [ID...]   (the disk's list in this order; no IDs: the disk has none)
//   drive L compatible-ids raw HEX [times N]   (the property's exact bytes, HEX repeated N times)
//   drive L volume-parent disk|volmgr
//   drive L removal-relations [ID...] | unreadable   (the word volume stands for the drive's volume ID)
//   hub DDName results R... | hub DDInit handle H | hub mask M | hub missing DDName
//       (the mask as DDEnumSDDrive gives it: bit n for drive number n, E: is 0x20; without it, the SD drives)
//   hub drive L [protected N] [heads N] [spt N] [bytes-per-sector N] [status N]
//   library missing
//   fail REQUEST [volume|disk|vwin32|any] [after N] [times M]
//       (REQUEST as requests.cpp names them; GetTokenInformation counts only the calls with a buffer)
//       (the device tree's calls fail as their kind does: SetupAPI calls with ERROR_NOT_ENOUGH_MEMORY,
//       CM_* calls with CR_FAILURE; ShellExecuteW with SE_ERR_FNF)
//   fail IOCTL_SFFDISK_DEVICE_COMMAND [volume|any] [index I] [after N] [times M]
//       (the SD commands, or only those with index I, fail with ERROR_IO_DEVICE)
//   log PATH
//   log none   (no call is logged: for long runs whose memory is measured)
//   user admin|standard   (whether the token's groups hold Administrators; admin unless given)
//   user windows-folder PATH   (the user's own Windows folder, which GetWindowsDirectoryW answers, as a terminal
//       server does for a program not marked as aware of it; the system's Windows folder stays that of windows-on)
//   token length-query-succeeds   (GetTokenInformation without a buffer answers TRUE)
//   windows-on L   (the Windows folder is L:\WINDOWS, the system folder L:\WINDOWS\system32; C unless given)
// A disk or drive is defined before the lines that refer to it.
// Returns 0, or the 1-based number of the first line not understood.
int ParseScenario(const std::string& text, Scenario& scenario);
