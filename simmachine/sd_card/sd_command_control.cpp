#include "sd_command_control.h"

#include <algorithm>
#include <cstring>

#include "sd_command.h"

namespace {

template <typename Bytes>
void CopyRegister(const Bytes& bytes, std::uint8_t* data) {
    std::copy(bytes.begin(), bytes.end(), data);
}

// The card moves the command's data: a register or an area into the record, or the record into an area.
void MoveData(SdCard& card, const SdCommandInfo& info, std::uint8_t* data, std::uint32_t bytes) {
    switch (info.data) {
    case CardData::kCsd:
        CopyRegister(card.Csd(), data);
        break;
    case CardData::kSdStatus:
        CopyRegister(card.SdStatus(), data);
        break;
    case CardData::kScr:
        CopyRegister(card.Scr(), data);
        break;
    default:
        if (info.direction == kSdRead)
            card.Read(info.data, data, bytes);
        else
            card.Write(info.data, data, bytes);
        break;
    }
}

DWORD Answer(Machine& machine, const DeviceHandle& device, const SdCommand& command, const SdCommandInfo* info,
             const std::string& fault, const void* in, DWORD inSize, void* out, DWORD& returned) {
    SimDisk* disk = device.stale ? nullptr : machine.Disk(device.disk);
    if (!disk)
        return ERROR_INVALID_HANDLE;
    // Only the SD bus driver knows the request, and it takes it on volumes.
    if (device.kind != Target::kVolume || disk->Bus() != BusTypeSd)
        return ERROR_INVALID_FUNCTION;
    if (!device.Allows(kSdDeviceCommand))
        return ERROR_ACCESS_DENIED;
    if (!fault.empty())
        return ERROR_INVALID_PARAMETER;
    if (disk->IsEmpty())
        return ERROR_NOT_READY;
    if (machine.Faults().Fails(Request::kSdCommand, device.kind, command.index))
        return ERROR_IO_DEVICE;
    // A command the card does not know, or SEND_SCR to a card without the register, times out.
    if (!info || (info->data == CardData::kScr && !disk->Card().AnswersScr()))
        return ERROR_SEM_TIMEOUT;
    auto* record = static_cast<std::uint8_t*>(out);
    if (out != in)
        std::memcpy(record, in, inSize);
    MoveData(disk->Card(), *info, record + kSdRecordBytes, command.bytes);
    if (const AnswerHeader* header = disk->AnswerHeaderFor(static_cast<std::uint8_t>(command.index)))
        RewriteSdHeader(record, *header);
    returned = inSize;
    return NO_ERROR;
}

} // namespace

DWORD SdCommandControl(Machine& machine, const DeviceHandle& device, const void* in, DWORD inSize, void* out,
                       DWORD outSize, DWORD& returned) {
    returned = 0;
    SdCommand command;
    std::string fault;
    const bool readable = ReadSdRecord(in, inSize, out ? outSize : 0, command, fault);
    const SdCommandInfo* info = readable ? FindSdCommand(command.index) : nullptr;
    if (fault.empty() && info)
        fault = DescriptorFault(command, *info);
    const DWORD error = Answer(machine, device, command, info, fault, in, inSize, out, returned);
    std::string line = "SDCommand " + device.Name();
    if (readable)
        line += " " + command.Text();
    if (error == ERROR_INVALID_PARAMETER)
        line += " malformed " + fault;
    machine.Log().Add(line, error == NO_ERROR);
    return error;
}
