#include "sector_transfer.h"

#include <windows.h>
#include <winioctl.h>

#include "dd_results.h"
#include "sd_commands.h"
#include "sector.h"

static_assert(FSCTL_DISMOUNT_VOLUME == 0x90020, "dismount request");

std::int32_t TransferSectors(const CSDCtrl_DevIoCtrl& controller, SectorTransfer transfer, void* buffer,
                             std::uint16_t count, std::uint32_t firstSector) {
    DWORD returned = 0;
    // A volume that cannot be dismounted is written all the same.
    if (transfer == SectorTransfer::kWrite)
        ::DeviceIoControl(controller.Volume(), FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr);

    const std::uint64_t offset = std::uint64_t(firstSector) * kSectorBytes;
    LONG high = static_cast<LONG>(offset >> 32);
    ::SetLastError(NO_ERROR);
    const DWORD low = ::SetFilePointer(controller.PhysicalDrive(), static_cast<LONG>(offset), &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR)
        return DD_ERR_IO;

    const DWORD bytes = CountedBlockBytes(count);
    const BOOL done = transfer == SectorTransfer::kWrite
                          ? ::WriteFile(controller.PhysicalDrive(), buffer, bytes, &returned, nullptr)
                          : ::ReadFile(controller.PhysicalDrive(), buffer, bytes, &returned, nullptr);
    return done ? DD_SUCCESS : DD_ERR_IO;
}
