#include "transfer_buffer.h"

#include <cstring>

TransferBuffer::TransferBuffer(std::size_t size, std::uint8_t fill)
    : m_storage(new std::uint8_t[size + kTransferAlignment - 1]), m_nSize(size) {
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(m_storage.get());
    m_pData = m_storage.get() + (kTransferAlignment - start % kTransferAlignment) % kTransferAlignment;
    std::memset(m_pData, fill, size);
}
