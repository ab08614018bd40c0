#pragma once

#include <windows.h>

#include <cstddef>

// Page-aligned committed memory, released on every exit.
class VirtualBuffer {
public:
    explicit VirtualBuffer(std::size_t size)
        : m_data(::VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}
    VirtualBuffer(const VirtualBuffer&) = delete;
    VirtualBuffer& operator=(const VirtualBuffer&) = delete;
    ~VirtualBuffer() {
        if (m_data)
            ::VirtualFree(m_data, 0, MEM_RELEASE);
    }

    void* Get() const { return m_data; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    void* m_data;
};
