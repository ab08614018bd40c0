#include "send_sd_command.h"

#include "dd_results.h"

std::int32_t SendSDCommand(ISDControl& control, const SDCommandKind& kind, void* data,
                           std::uint16_t blockCount, std::uint32_t argument) {
    SDCommandPtr command = AllocCommand(data, CommandDataBytes(kind, blockCount));
    if (!command)
        return DD_ERR_MEMORY;
    command->device.descriptor = kind.descriptor;
    command->device.header.information = argument;
    return control.Execute(*command);
}
