#include "handle_table.h"

std::string DeviceHandle::Name() const {
    switch (kind) {
    case Target::kVolume:
        return std::string("volume:") + static_cast<char>(letter);
    case Target::kDisk:
        return "disk:" + std::to_string(disk);
    default:
        return "vwin32";
    }
}

HANDLE HandleTable::Open(const DeviceHandle& device) {
    UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event.IsValid())
        return nullptr;
    const HANDLE handle = event.Get();
    m_entries[handle] = Entry{std::move(event), device};
    return handle;
}

DeviceHandle* HandleTable::Find(HANDLE handle) {
    const auto found = m_entries.find(handle);
    return found == m_entries.end() ? nullptr : &found->second.device;
}

bool HandleTable::Close(HANDLE handle) {
    return m_entries.erase(handle) != 0;
}

void HandleTable::MarkAllStale() {
    for (auto& [handle, entry] : m_entries)
        entry.device.stale = true;
}
