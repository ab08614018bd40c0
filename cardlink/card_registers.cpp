#include "card_registers.h"

#include "dd_results.h"
#include "send_sd_command.h"

std::int32_t ReadCardRegisters(ISDControl& control, CsdFields& csd, std::uint32_t& protectedAreaSize) {
    std::uint8_t csdBytes[kCsdBytes] = {};
    std::int32_t result = SendSDCommand(control, kSendCsd, csdBytes);
    if (result != DD_SUCCESS)
        return result;
    const CsdFields fields = ReadCsdFields(csdBytes);
    // The capacity fields of any other structure would be read from the wrong bits.
    if (!HasKnownLayout(fields))
        return DD_ERR_IO;

    std::uint8_t status[kSdStatusBytes] = {};
    result = SendSDCommand(control, kSdStatus, status);
    if (result != DD_SUCCESS)
        return result;
    csd = fields;
    protectedAreaSize = ReadProtectedAreaSize(status);
    return DD_SUCCESS;
}
