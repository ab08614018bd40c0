#include "address_space_squeeze.h"

#include <windows.h>

AddressSpaceSqueeze::AddressSpaceSqueeze(std::size_t bytes) {
    while (void* reserved = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS))
        m_reserved.push_back(reserved);
}

AddressSpaceSqueeze::~AddressSpaceSqueeze() {
    for (void* reserved : m_reserved)
        ::VirtualFree(reserved, 0, MEM_RELEASE);
}
