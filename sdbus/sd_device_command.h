#pragma once

// The device command of the Windows SD bus interface as the driver reads it: a
// header, the descriptor of one SD command, then the data. The header's last
// field is pointer-sized, so a 32-bit and a 64-bit process lay the header out
// differently; both layouts are declared here and each process sends its own.
// The toolchain's system headers lack these structures, so they are laid out
// from their bytes; every field is little-endian.

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The DeviceIoControl code that carries one device command to the card.
constexpr std::uint32_t kIoctlSffdiskDeviceCommand = 0x79E84;

// The header's command: an SD command for the card (not a bus request).
constexpr std::uint32_t kSffdiskDcDeviceCommand = 3;

// The header, with Information as wide as the sending process's pointers.
template <typename Information>
struct SffDiskDeviceCommandHeader {
    std::uint16_t headerSize;           // of this header
    std::uint16_t flags;
    std::uint32_t command;              // kSffdiskDcDeviceCommand
    std::uint16_t protocolArgumentSize; // of the descriptor behind the header
    std::uint16_t alignment;
    std::uint32_t deviceDataBufferSize; // the data bytes behind the descriptor
    Information information;            // the SD command's 32-bit argument
};

using SffDiskDeviceCommandData32 = SffDiskDeviceCommandHeader<std::uint32_t>;
using SffDiskDeviceCommandData64 = SffDiskDeviceCommandHeader<std::uint64_t>;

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

// What the driver receives, with deviceDataBufferSize data bytes behind it:
// the descriptor follows the header directly and the data the descriptor, so
// no padding may follow the 64-bit header's last field.
#pragma pack(push, 4)
template <typename Header>
struct BasicSDDeviceCommand {
    Header header;
    SdCmdDescriptor descriptor;
};
#pragma pack(pop)

using SDDeviceCommand32 = BasicSDDeviceCommand<SffDiskDeviceCommandData32>;
using SDDeviceCommand64 = BasicSDDeviceCommand<SffDiskDeviceCommandData64>;

// The layout of this process.
using SffDiskDeviceCommandData =
    std::conditional_t<sizeof(void*) == 8, SffDiskDeviceCommandData64, SffDiskDeviceCommandData32>;
using SDDeviceCommand = BasicSDDeviceCommand<SffDiskDeviceCommandData>;

// Both headers hold their fields at the same offsets; the 64-bit one's
// Information is 8 bytes wide, which makes it 24 bytes long.
template <typename Header>
constexpr bool HasHeaderOffsets() {
    return offsetof(Header, headerSize) == 0 && offsetof(Header, flags) == 2 && offsetof(Header, command) == 4 &&
           offsetof(Header, protocolArgumentSize) == 8 && offsetof(Header, alignment) == 10 &&
           offsetof(Header, deviceDataBufferSize) == 12 && offsetof(Header, information) == 16;
}
static_assert(HasHeaderOffsets<SffDiskDeviceCommandData32>() && sizeof(SffDiskDeviceCommandData32) == 20,
              "32-bit header");
static_assert(HasHeaderOffsets<SffDiskDeviceCommandData64>() && sizeof(SffDiskDeviceCommandData64) == 24 &&
                  sizeof(SffDiskDeviceCommandData64::information) == 8,
              "64-bit header, its Information pointer-sized");

static_assert(sizeof(SdCmdDescriptor) == 20, "command descriptor");
static_assert(offsetof(SdCmdDescriptor, commandIndex) == 0, "command index");
static_assert(offsetof(SdCmdDescriptor, alignment) == 1, "descriptor alignment");
static_assert(offsetof(SdCmdDescriptor, commandClass) == 4, "command class");
static_assert(offsetof(SdCmdDescriptor, transferDirection) == 8, "transfer direction");
static_assert(offsetof(SdCmdDescriptor, transferType) == 12, "transfer type");
static_assert(offsetof(SdCmdDescriptor, responseType) == 16, "response type");

// The descriptor right behind the header, the data right behind the descriptor.
static_assert(offsetof(SDDeviceCommand32, header) == 0 && offsetof(SDDeviceCommand32, descriptor) == 20 &&
                  sizeof(SDDeviceCommand32) == 40,
              "32-bit device command");
static_assert(offsetof(SDDeviceCommand64, header) == 0 && offsetof(SDDeviceCommand64, descriptor) == 24 &&
                  sizeof(SDDeviceCommand64) == 44,
              "64-bit device command");

// Gives a zeroed device command its header for n data bytes; the descriptor
// and the argument are the sender's.
inline void InitDeviceCommand(SDDeviceCommand& command, std::uint32_t n) {
    command.header.headerSize = sizeof(SffDiskDeviceCommandData);
    command.header.command = kSffdiskDcDeviceCommand;
    command.header.protocolArgumentSize = sizeof(SdCmdDescriptor);
    command.header.deviceDataBufferSize = n;
}
