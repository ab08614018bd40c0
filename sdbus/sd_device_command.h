#pragma once

// The device command of the Windows SD bus interface as the driver of a 32-bit
// process reads it: a header, the descriptor of one SD command, then the data.
// The toolchain's system headers lack these structures, so they are laid out
// here from their bytes; every field is little-endian.

#include <cstddef>
#include <cstdint>

// The DeviceIoControl code that carries one device command to the card.
constexpr std::uint32_t kIoctlSffdiskDeviceCommand = 0x79E84;

// The header's command: an SD command for the card (not a bus request).
constexpr std::uint32_t kSffdiskDcDeviceCommand = 3;

struct SffDiskDeviceCommandData {
    std::uint16_t headerSize;           // of this header
    std::uint16_t flags;
    std::uint32_t command;              // kSffdiskDcDeviceCommand
    std::uint16_t protocolArgumentSize; // of the descriptor behind the header
    std::uint16_t alignment;
    std::uint32_t deviceDataBufferSize; // the data bytes behind the descriptor
    std::uint32_t information;          // the SD command's 32-bit argument
};

enum SDCommandClass : std::uint32_t {
    kSDStandardCommand = 0,
    kSDApplicationCommand = 1, // sent after APP_CMD (ACMD)
};

enum SDTransferDirection : std::uint32_t {
    kSDReadFromCard = 1,
    kSDWriteToCard = 2,
};

enum SDTransferType : std::uint32_t {
    kSDCommandOnly = 1,
    kSDSingleBlock = 2,
    kSDMultipleBlocksNoStop = 4,
};

enum SDResponseType : std::uint32_t {
    kSDResponseR1 = 2,
    kSDResponseR2 = 4,
};

struct SdCmdDescriptor {
    std::uint8_t commandIndex;
    std::uint8_t alignment[3];
    SDCommandClass commandClass;
    SDTransferDirection transferDirection;
    SDTransferType transferType;
    SDResponseType responseType;
};

// What the driver receives, with deviceDataBufferSize data bytes behind it.
struct SDDeviceCommand {
    SffDiskDeviceCommandData header;
    SdCmdDescriptor descriptor;
};

static_assert(sizeof(SffDiskDeviceCommandData) == 20, "device command header");
static_assert(offsetof(SffDiskDeviceCommandData, headerSize) == 0, "header size");
static_assert(offsetof(SffDiskDeviceCommandData, flags) == 2, "flags");
static_assert(offsetof(SffDiskDeviceCommandData, command) == 4, "command");
static_assert(offsetof(SffDiskDeviceCommandData, protocolArgumentSize) == 8, "protocol argument size");
static_assert(offsetof(SffDiskDeviceCommandData, alignment) == 10, "header alignment");
static_assert(offsetof(SffDiskDeviceCommandData, deviceDataBufferSize) == 12, "data size");
static_assert(offsetof(SffDiskDeviceCommandData, information) == 16, "information");

static_assert(sizeof(SdCmdDescriptor) == 20, "command descriptor");
static_assert(offsetof(SdCmdDescriptor, commandIndex) == 0, "command index");
static_assert(offsetof(SdCmdDescriptor, alignment) == 1, "descriptor alignment");
static_assert(offsetof(SdCmdDescriptor, commandClass) == 4, "command class");
static_assert(offsetof(SdCmdDescriptor, transferDirection) == 8, "transfer direction");
static_assert(offsetof(SdCmdDescriptor, transferType) == 12, "transfer type");
static_assert(offsetof(SdCmdDescriptor, responseType) == 16, "response type");

static_assert(sizeof(SDDeviceCommand) == 40, "device command");
static_assert(offsetof(SDDeviceCommand, header) == 0, "header first");
static_assert(offsetof(SDDeviceCommand, descriptor) == 20, "descriptor after the header");

// Gives a zeroed device command its header for n data bytes; the descriptor
// and the argument are the sender's.
inline void InitDeviceCommand(SDDeviceCommand& command, std::uint32_t n) {
    command.header.headerSize = sizeof(SffDiskDeviceCommandData);
    command.header.command = kSffdiskDcDeviceCommand;
    command.header.protocolArgumentSize = sizeof(SdCmdDescriptor);
    command.header.deviceDataBufferSize = n;
}
