#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Sector transfers from memory aligned to a page, as a device opened for
// unbuffered I/O takes them for any sector size: a drive can then move them
// without copying them into a buffer of its own.
constexpr std::size_t kTransferAlignment = 4096;

inline bool IsTransferAligned(const void* address) {
    return reinterpret_cast<std::uintptr_t>(address) % kTransferAlignment == 0;
}

// A page-aligned block of bytes, every one set to the fill value.
class TransferBuffer {
public:
    TransferBuffer(std::size_t size, std::uint8_t fill);
    TransferBuffer(const TransferBuffer&) = delete;
    TransferBuffer& operator=(const TransferBuffer&) = delete;

    std::uint8_t* Data() { return m_pData; }
    const std::uint8_t* Data() const { return m_pData; }
    std::size_t Size() const { return m_nSize; }

private:
    std::unique_ptr<std::uint8_t[]> m_storage;
    std::uint8_t* m_pData;
    std::size_t m_nSize;
};
