#include "handle_table.h"

void HandleTable::Reset() {
    for (std::uint32_t index = 0; index < kSlots; ++index) {
        HandleSlot& slot = m_slots[index];
        slot.driveNumber = 0;
        slot.handle = index;
        slot.controller.reset();
    }
}

bool HandleTable::AnyOpen() const {
    for (const HandleSlot& slot : m_slots)
        if (slot.driveNumber != 0)
            return true;
    return false;
}

HandleSlot* HandleTable::FreeSlot() {
    for (HandleSlot& slot : m_slots)
        if (slot.driveNumber == 0)
            return &slot;
    return nullptr;
}

CSDCtrl_DevIoCtrl* HandleTable::Controller(std::uint32_t handle) const {
    if (handle >= kSlots || m_slots[handle].driveNumber == 0)
        return nullptr;
    return m_slots[handle].controller.get();
}

bool HandleTable::Release(std::uint32_t handle) {
    if (handle >= kSlots || m_slots[handle].driveNumber == 0)
        return false;
    HandleSlot& slot = m_slots[handle];
    if (slot.controller)
        slot.controller->Close();
    slot.controller.reset();
    slot.driveNumber = 0;
    return true;
}
