#pragma once

// The card command library's SD command record: one heap block holding the
// caller's data pointer, which stays in the process, then the device command
// that goes to the driver unchanged, then its data.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "sd_device_command.h"

// What a record was built to move: how many data bytes, and which way. It is
// taken before the record goes to the driver, which answers into the whole
// record and may rewrite its header and descriptor: nothing it writes there
// decides how much is copied, nor where to.
struct SDDataTransfer {
    SDTransferDirection direction;
    std::uint32_t dataBytes;

    // The device command with its data, as sent and as answered.
    std::uint32_t DeviceBytes() const { return sizeof(SDDeviceCommand) + dataBytes; }
};

// The data follows the device command directly, also in a 64-bit process, where
// the record would otherwise end in padding to the pointer's alignment.
#pragma pack(push, 4)
struct SDCommand {
    void* callerData; // may be null: a read is then dropped, a write sends zeros
    SDDeviceCommand device;

    std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(this) + sizeof(SDCommand); }

    // What the driver receives and answers into: the device command and the data behind it.
    void* DeviceBuffer() { return &device; }

    // The transfer the record describes now, before it is sent.
    SDDataTransfer Transfer() const {
        return {device.descriptor.transferDirection, device.header.deviceDataBufferSize};
    }

    // A write takes the caller's bytes to the card...
    void LoadCallerData(const SDDataTransfer& transfer) {
        if (transfer.direction == kSDWriteToCard && callerData)
            std::memcpy(Data(), callerData, transfer.dataBytes);
    }
    // ...and a read hands the card's bytes back once the driver has answered.
    void StoreCallerData(const SDDataTransfer& transfer) {
        if (transfer.direction == kSDReadFromCard && callerData)
            std::memcpy(callerData, Data(), transfer.dataBytes);
    }
};
#pragma pack(pop)

static_assert(offsetof(SDCommand, callerData) == 0, "caller's data pointer first");
static_assert(offsetof(SDCommand, device) == sizeof(void*), "device command behind the pointer");
static_assert(sizeof(SDCommand) == sizeof(void*) + sizeof(SDDeviceCommand), "data behind the device command");
// The record is 44 + n bytes in a 32-bit process, 52 + n in a 64-bit one.
static_assert(sizeof(SDCommand) == (sizeof(void*) == 8 ? 52 : 44), "record of this process");

// Releases a record; false when there is none.
inline bool FreeCommand(SDCommand* command) {
    if (!command)
        return false;
    std::free(command);
    return true;
}

struct SDCommandFree {
    void operator()(SDCommand* command) const { FreeCommand(command); }
};
using SDCommandPtr = std::unique_ptr<SDCommand, SDCommandFree>;

// A zero-filled record for n data bytes with its header filled in; null when
// memory is short or the record would not fit a driver request.
inline SDCommandPtr AllocCommand(void* callerData, std::uint32_t n) {
    if (n > std::numeric_limits<std::uint32_t>::max() - sizeof(SDCommand))
        return nullptr;
    void* block = std::calloc(1, sizeof(SDCommand) + n);
    if (!block)
        return nullptr;
    SDCommandPtr command(new (block) SDCommand{});
    command->callerData = callerData;
    InitDeviceCommand(command->device, n);
    return command;
}
