#pragma once

#include <cstdint>

#include "sd_ctrl_dev_io_ctrl.h"

enum class SectorTransfer { kRead, kWrite };

// Moves `count` 512-byte sectors (0 stands for 256) between the caller's
// buffer and the controller's physical drive, from sector `firstSector` of
// the whole drive on. A write dismounts the controller's volume first, so
// that no file system holds sectors of its own over the ones written.
// DD_SUCCESS, or DD_ERR_IO when the seek or the transfer fails.
std::int32_t TransferSectors(const CSDCtrl_DevIoCtrl& controller, SectorTransfer transfer, void* buffer,
                             std::uint16_t count, std::uint32_t firstSector);
