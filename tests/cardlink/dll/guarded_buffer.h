#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A caller's buffer of exactly `bytes` bytes that ends where a page the
// process may not touch begins, so that a transfer past its end faults at
// once; made read-only, a transfer into it faults as well.
class GuardedBuffer {
public:
    // Holds the contents; throws std::bad_alloc when the pages cannot be had.
    explicit GuardedBuffer(const std::vector<std::uint8_t>& contents);
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    ~GuardedBuffer();

    std::uint8_t* Data() const { return m_data; }
    std::vector<std::uint8_t> Bytes() const { return std::vector<std::uint8_t>(m_data, m_data + m_bytes); }
    // Fails the test when the protection cannot be changed.
    void MakeReadOnly();

private:
    std::size_t m_bytes;
    std::size_t m_dataPages; // the pages that hold the bytes, before the guard
    std::uint8_t* m_block;
    std::uint8_t* m_data;
};
