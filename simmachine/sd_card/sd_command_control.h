#pragma once

#include <windows.h>

#include "machine.h"

// Answers IOCTL_SFFDISK_DEVICE_COMMAND sent to a device of the machine and
// logs it: the card behind a volume on the SD bus answers the command the
// record carries, and the driver writes into the answer's header what the
// disk's sd-answer-header lines say. The result is the call's Win32 error:
// ERROR_INVALID_FUNCTION off the SD bus or on a physical drive,
// ERROR_INVALID_PARAMETER for a record a driver would refuse (logged with
// " malformed FIELD=VALUE"), ERROR_NOT_READY once the card is pulled,
// ERROR_IO_DEVICE for a fail rule, ERROR_SEM_TIMEOUT for a command the card
// does not know or SEND_SCR to a card without an SCR.
DWORD SdCommandControl(Machine& machine, const DeviceHandle& device, const void* in, DWORD inSize, void* out,
                       DWORD outSize, DWORD& returned);
