#pragma once

#include <windows.h>

#include <cstdint>

#include "sd_command.h"

namespace SdManager {

// One SD bus device command for a drive: the record goes to the driver as it
// is and comes back with the card's answer in its data. Its size is fixed
// when it is made: the driver's answer may rewrite the header.
class CommandData {
public:
    // A zeroed record with its header for dataLength data bytes; throws
    // std::bad_alloc when memory is short.
    explicit CommandData(std::uint32_t dataLength);
    virtual ~CommandData() = default;
    CommandData(const CommandData&) = delete;
    CommandData& operator=(const CommandData&) = delete;

    void SetCommand(std::uint8_t commandIndex, SDCommandClass commandClass, SDTransferDirection direction,
                    SDTransferType transferType, SDResponseType responseType);

    // Sends the command through the volume of root ("E:\"); true when the
    // driver accepted it. bytesReturned, when given, receives the driver's count.
    bool SendCommand(const wchar_t* root, DWORD* bytesReturned = nullptr);

    // The data bytes: the card's answer once a read command was sent.
    const std::uint8_t* Data() const;

private:
    SDCommandPtr m_pBuffer;
    DWORD m_cbBuffer = 0; // the device command and its data
};

} // namespace SdManager
