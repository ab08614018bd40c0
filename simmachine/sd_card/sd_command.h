#pragma once

#include <windows.h>
#include <winioctl.h>

#include <cstdint>
#include <string>

#include "scenario.h"

// IOCTL_SFFDISK_DEVICE_COMMAND: one SD command for the card in an SD bus
// slot, sent to the card's volume. No system header of the toolchain has it.
constexpr DWORD kSdDeviceCommand = CTL_CODE(FILE_DEVICE_DISK, 0x7A1, METHOD_BUFFERED, FILE_WRITE_ACCESS);
static_assert(kSdDeviceCommand == 0x79E84, "the SD bus interface's control code");

// The device-command record goes in and comes back as the same block: the
// SFFDISK_DEVICE_COMMAND_DATA header, whose last field (Information) is
// pointer-sized, so 20 bytes from a 32-bit process and 24 from a 64-bit one;
// the SDCMD_DESCRIPTOR of 20 bytes; then the data.
constexpr DWORD kSdHeaderBytes = sizeof(void*) == 8 ? 24 : 20;
constexpr DWORD kSdRecordBytes = kSdHeaderBytes + 20;

// Transfer directions of a descriptor.
constexpr std::uint32_t kSdRead = 1;
constexpr std::uint32_t kSdWrite = 2;

// A command the simulated card knows, with the descriptor a record must carry for it.
struct SdCommandInfo {
    std::uint8_t index;
    std::uint32_t commandClass; // 0 standard, 1 application-specific
    std::uint32_t direction;    // kSdRead or kSdWrite
    std::uint32_t transferType; // 1 command only, 2 single block, 4 multiple blocks without stop
    std::uint32_t response;     // 2 R1, 4 R2
    std::uint32_t bytes;        // the data it moves; 0: whole 512-byte blocks, at least one
    CardData data;
};

// The command a record carries, as read from it.
struct SdCommand {
    std::uint32_t index = 0;
    std::uint32_t commandClass = 0;
    std::uint32_t direction = 0;
    std::uint32_t transferType = 0;
    std::uint32_t response = 0;
    std::uint32_t argument = 0;
    std::uint32_t bytes = 0; // the record's device data buffer size

    // "index=43 class=1 dir=1 type=4 arg=0x02050100 bytes=1024", as the log names it.
    std::string Text() const;
};

// Reads a record that came as `inSize` bytes in, with `outSize` bytes for the
// answer. `fault` names the first field a driver would refuse ("header-size=24",
// say), or stays empty; false when the record is too short to hold a command.
bool ReadSdRecord(const void* in, DWORD inSize, DWORD outSize, SdCommand& command, std::string& fault);

// Writes what the driver claims into the header of an answered record.
void RewriteSdHeader(std::uint8_t* record, const AnswerHeader& header);

// Null for a command the card does not know.
const SdCommandInfo* FindSdCommand(std::uint32_t index);

// The first descriptor field of a command that differs from what the card
// expects ("response=2", say), or empty.
std::string DescriptorFault(const SdCommand& command, const SdCommandInfo& info);

// The index of the command that reads an area: the seed of its pattern until a scenario gives one.
std::uint8_t AreaReadIndex(CardData area);
