#include "guarded_buffer.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <new>

#include "ceil_div.h"

namespace {

std::size_t PageBytes() {
    SYSTEM_INFO info = {};
    ::GetSystemInfo(&info);
    return info.dwPageSize;
}

} // namespace

GuardedBuffer::GuardedBuffer(const std::vector<std::uint8_t>& contents)
    : m_bytes(contents.size()), m_dataPages(static_cast<std::size_t>(CeilDiv(contents.size(), PageBytes()))) {
    const std::size_t page = PageBytes();
    m_block = static_cast<std::uint8_t*>(
        ::VirtualAlloc(nullptr, (m_dataPages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!m_block)
        throw std::bad_alloc();
    DWORD was = 0;
    EXPECT_TRUE(::VirtualProtect(m_block + m_dataPages * page, page, PAGE_NOACCESS, &was)) << ::GetLastError();
    m_data = m_block + m_dataPages * page - m_bytes;
    std::memcpy(m_data, contents.data(), m_bytes);
}

GuardedBuffer::~GuardedBuffer() {
    ::VirtualFree(m_block, 0, MEM_RELEASE);
}

void GuardedBuffer::MakeReadOnly() {
    DWORD was = 0;
    EXPECT_TRUE(::VirtualProtect(m_block, m_dataPages * PageBytes(), PAGE_READONLY, &was))
        << ::GetLastError();
}
