#pragma once

#include <windows.h>

#include <cstddef>

// Page-aligned committed memory, released on every exit; empty until a block
// is taken, and when the system had none to give.
class VirtualBuffer {
public:
    VirtualBuffer() = default;
    VirtualBuffer(const VirtualBuffer&) = delete;
    VirtualBuffer& operator=(const VirtualBuffer&) = delete;
    ~VirtualBuffer() { Reset(); }

    void* Get() const { return m_data; }
    std::size_t Size() const { return m_size; }
    explicit operator bool() const { return m_data != nullptr; }

    // Releases the memory, and takes a new block of the given size, if any.
    void Reset(std::size_t size = 0) {
        if (m_data)
            ::VirtualFree(m_data, 0, MEM_RELEASE);
        m_data = size ? ::VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE) : nullptr;
        m_size = m_data ? size : 0;
    }

private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
};
