#pragma once

#include <cstdint>
#include <memory>

#include "drive_check.h"
#include "sd_ctrl_dev_io_ctrl.h"

// One open DD handle: the SD card drive it was opened for and the controller
// that holds the drive's volume and physical drive while the handle is open.
struct OpenCard {
    SdCardDrive drive;
    CSDCtrl_DevIoCtrl controller;
};

// The DD handles of the process: 1 to kHandles, the lowest free one given
// first; 0 is no handle, as the formatter takes it.
class HubHandles {
public:
    static constexpr std::uint32_t kHandles = 50;

    // Every handle free; the cards still open are closed.
    void Reset();
    bool AnyOpen() const;
    bool AllInUse() const;
    // The handle now holding the card, or 0 when every handle is in use.
    std::uint32_t Open(std::unique_ptr<OpenCard> card);
    // The card of an open handle; null for any other value.
    OpenCard* Find(std::uint32_t handle) const;
    // Closes the card's devices and frees the handle; false when it was not open.
    bool Close(std::uint32_t handle);

private:
    std::unique_ptr<OpenCard> m_cards[kHandles];
};
