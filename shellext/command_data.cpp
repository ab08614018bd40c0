#include "command_data.h"

#include <new>

#include "open_volume.h"

namespace SdManager {

CommandData::CommandData(std::uint32_t dataLength) : m_pBuffer(AllocCommand(nullptr, dataLength)) {
    if (!m_pBuffer)
        throw std::bad_alloc();
    m_cbBuffer = m_pBuffer->Transfer().DeviceBytes();
}

void CommandData::SetCommand(std::uint8_t commandIndex, SDCommandClass commandClass, SDTransferDirection direction,
                             SDTransferType transferType, SDResponseType responseType) {
    SdCmdDescriptor& descriptor = m_pBuffer->device.descriptor;
    descriptor.commandIndex = commandIndex;
    descriptor.commandClass = commandClass;
    descriptor.transferDirection = direction;
    descriptor.transferType = transferType;
    descriptor.responseType = responseType;
}

bool CommandData::SendCommand(const wchar_t* root, DWORD* bytesReturned) {
    const UniqueHandle volume = OpenVolume(root);
    if (!volume.IsValid())
        return false;
    DWORD returned = 0;
    const BOOL sent = ::DeviceIoControl(volume.Get(), kIoctlSffdiskDeviceCommand, m_pBuffer->DeviceBuffer(),
                                        m_cbBuffer, m_pBuffer->DeviceBuffer(), m_cbBuffer, &returned, nullptr);
    if (bytesReturned)
        *bytesReturned = returned;
    return sent != FALSE;
}

const std::uint8_t* CommandData::Data() const { return m_pBuffer->Data(); }

} // namespace SdManager
