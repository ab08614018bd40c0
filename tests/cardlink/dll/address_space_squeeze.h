#pragma once

#include <cstddef>
#include <vector>

// Reserves blocks of address space `bytes` long, wherever the system places
// them, until it has no stretch that long left; while it lives no allocation
// of that size can succeed, smaller ones still can.
class AddressSpaceSqueeze {
public:
    explicit AddressSpaceSqueeze(std::size_t bytes);
    AddressSpaceSqueeze(const AddressSpaceSqueeze&) = delete;
    AddressSpaceSqueeze& operator=(const AddressSpaceSqueeze&) = delete;
    ~AddressSpaceSqueeze();

private:
    std::vector<void*> m_reserved;
};
