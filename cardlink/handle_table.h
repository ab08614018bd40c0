#pragma once

#include <cstdint>
#include <memory>

#include "sd_ctrl_dev_io_ctrl.h"

// One DD handle: the drive it was opened for and the controller that holds the
// drive's devices.
struct HandleSlot {
    std::uint32_t driveNumber = 0; // 0: the slot is free
    std::uint32_t handle = 0;      // the slot's index, what DDInit hands out
    std::unique_ptr<CSDCtrl_DevIoCtrl> controller;
};

// The DD handles of the process; a handle is the index of its slot.
class HandleTable {
public:
    static constexpr std::uint32_t kSlots = 50;

    // Every slot free, with its own index as handle value.
    void Reset();

    bool AnyOpen() const;

    // The lowest free slot; null when all are in use.
    HandleSlot* FreeSlot();

    // The controller of an open handle; null when the handle is not open.
    CSDCtrl_DevIoCtrl* Controller(std::uint32_t handle) const;

    // Closes an open handle's devices and frees its slot; false when the handle was not in use.
    bool Release(std::uint32_t handle);

private:
    HandleSlot m_slots[kSlots];
};
