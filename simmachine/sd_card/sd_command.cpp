#include "sd_command.h"

#include "le_bytes.h"
#include "sector.h"
#include "text.h"

namespace {

// Offsets in the record: the header's, then the descriptor's behind it.
constexpr DWORD kHeaderSizeAt = 0;
constexpr DWORD kFlagsAt = 2;
constexpr DWORD kCommandAt = 4;
constexpr DWORD kProtocolSizeAt = 8;
constexpr DWORD kDataSizeAt = 12;
constexpr DWORD kInformationAt = 16; // the argument in its low 32 bits
constexpr DWORD kIndexAt = kSdHeaderBytes;
constexpr DWORD kClassAt = kSdHeaderBytes + 4;
constexpr DWORD kDirectionAt = kSdHeaderBytes + 8;
constexpr DWORD kTypeAt = kSdHeaderBytes + 12;
constexpr DWORD kResponseAt = kSdHeaderBytes + 16;
constexpr DWORD kAlignmentBytes[] = {10, 11, kIndexAt + 1, kIndexAt + 2, kIndexAt + 3};

constexpr std::uint32_t kHeaderSize = kSdHeaderBytes; // SFFDISK_DEVICE_COMMAND_DATA without its data
constexpr std::uint32_t kDeviceCommand = 3;           // SFFDISK_DC_DEVICE_COMMAND
constexpr std::uint32_t kDescriptorSize = 20; // SDCMD_DESCRIPTOR

constexpr SdCommandInfo kCommands[] = {
    {9, 0, kSdRead, 1, 4, 16, CardData::kCsd},         // SEND_CSD
    {13, 1, kSdRead, 2, 2, 64, CardData::kSdStatus},   // SD_STATUS
    {18, 1, kSdRead, 4, 2, 0, CardData::kSecure},      // secure read, multiple blocks
    {25, 1, kSdWrite, 4, 2, 0, CardData::kSecure},     // secure write, multiple blocks
    {43, 1, kSdRead, 4, 2, 0, CardData::kMkb},         // MKB read
    {44, 1, kSdRead, 2, 2, 8, CardData::kMid},         // MID
    {45, 1, kSdWrite, 2, 2, 8, CardData::kChallenge},  // challenge set
    {46, 1, kSdRead, 2, 2, 8, CardData::kChallenge},   // challenge get
    {47, 1, kSdWrite, 2, 2, 8, CardData::kResponse},   // response set
    {48, 1, kSdRead, 2, 2, 8, CardData::kResponse},    // response get
    {51, 1, kSdRead, 2, 2, 8, CardData::kScr},         // SEND_SCR
};

std::string Field(const char* name, std::uint32_t value) {
    return std::string(name) + "=" + std::to_string(value);
}

// The first header field of a record a driver would refuse, or empty.
std::string HeaderFault(const std::uint8_t* record, DWORD inSize) {
    if (GetLE16(record + kHeaderSizeAt) != kHeaderSize)
        return Field("header-size", GetLE16(record + kHeaderSizeAt));
    if (GetLE16(record + kFlagsAt) != 0)
        return Field("flags", GetLE16(record + kFlagsAt));
    if (GetLE32(record + kCommandAt) != kDeviceCommand)
        return Field("command", GetLE32(record + kCommandAt));
    if (GetLE16(record + kProtocolSizeAt) != kDescriptorSize)
        return Field("protocol-size", GetLE16(record + kProtocolSizeAt));
    for (const DWORD at : kAlignmentBytes)
        if (record[at] != 0)
            return Field("alignment-byte", at);
    if (GetLE32(record + kDataSizeAt) != inSize - kSdRecordBytes)
        return Field("data-size", GetLE32(record + kDataSizeAt));
    return {};
}

} // namespace

std::string SdCommand::Text() const {
    return Field("index", index) + " " + Field("class", commandClass) + " " + Field("dir", direction) + " " +
           Field("type", transferType) + " arg=" + Hex(argument, 8) + " " + Field("bytes", bytes);
}

bool ReadSdRecord(const void* in, DWORD inSize, DWORD outSize, SdCommand& command, std::string& fault) {
    if (!in || inSize < kSdRecordBytes) {
        fault = Field("in", inSize);
        return false;
    }
    const auto* record = static_cast<const std::uint8_t*>(in);
    command.index = record[kIndexAt];
    command.commandClass = GetLE32(record + kClassAt);
    command.direction = GetLE32(record + kDirectionAt);
    command.transferType = GetLE32(record + kTypeAt);
    command.response = GetLE32(record + kResponseAt);
    command.argument = GetLE32(record + kInformationAt);
    command.bytes = GetLE32(record + kDataSizeAt);
    // The answer comes back in the same shape.
    fault = outSize != inSize ? Field("out", outSize) : HeaderFault(record, inSize);
    return true;
}

void RewriteSdHeader(std::uint8_t* record, const AnswerHeader& header) {
    if (header.dataBytes)
        PutLE32(record + kDataSizeAt, *header.dataBytes);
    if (header.direction)
        PutLE32(record + kDirectionAt, *header.direction);
}

const SdCommandInfo* FindSdCommand(std::uint32_t index) {
    for (const SdCommandInfo& info : kCommands)
        if (info.index == index)
            return &info;
    return nullptr;
}

std::string DescriptorFault(const SdCommand& command, const SdCommandInfo& info) {
    if (command.commandClass != info.commandClass)
        return Field("class", command.commandClass);
    if (command.direction != info.direction)
        return Field("dir", command.direction);
    if (command.transferType != info.transferType)
        return Field("type", command.transferType);
    if (command.response != info.response)
        return Field("response", command.response);
    const bool fits = info.bytes ? command.bytes == info.bytes : command.bytes > 0 && command.bytes % kSectorBytes == 0;
    return fits ? std::string() : Field("bytes", command.bytes);
}

std::uint8_t AreaReadIndex(CardData area) {
    for (const SdCommandInfo& info : kCommands)
        if (info.data == area && info.direction == kSdRead)
            return info.index;
    return 0;
}
