// Sector transfers of the whole physical drive, DDReadPT and DDWritePT, and
// DDChangeSA, which the library refuses.
#include <windows.h>
#include <winioctl.h>

#include "cardlink_exports.h"
#include "export_barrier.h"
#include "export_checks.h"
#include "sd_commands.h"
#include "sector.h"

static_assert(FSCTL_DISMOUNT_VOLUME == 0x90020, "dismount request");

namespace {

enum class Transfer { kRead, kWrite };

std::int32_t TransferSectors(Transfer transfer, void* buffer, std::uint32_t countArgument,
                             std::uint32_t firstSector, std::uint32_t handle) {
    CSDCtrl_DevIoCtrl* controller = nullptr;
    const std::int32_t result = OpenHandleFor(buffer, handle, controller);
    if (result != DD_SUCCESS)
        return result;

    DWORD returned = 0;
    if (transfer == Transfer::kWrite) {
        // The file system must not hold sectors of its own over the ones written;
        // a volume that cannot be dismounted is written all the same.
        ::DeviceIoControl(controller->Volume(), FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &returned,
                          nullptr);
    }

    const std::uint64_t offset = std::uint64_t(firstSector) * kSectorBytes;
    LONG high = static_cast<LONG>(offset >> 32);
    ::SetLastError(NO_ERROR);
    const DWORD low = ::SetFilePointer(controller->PhysicalDrive(), static_cast<LONG>(offset), &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR)
        return DD_ERR_IO;

    const DWORD bytes = CountedBlockBytes(static_cast<std::uint16_t>(countArgument));
    const BOOL done = transfer == Transfer::kWrite
                          ? ::WriteFile(controller->PhysicalDrive(), buffer, bytes, &returned, nullptr)
                          : ::ReadFile(controller->PhysicalDrive(), buffer, bytes, &returned, nullptr);
    return done ? DD_SUCCESS : DD_ERR_IO;
}

} // namespace

std::int32_t __cdecl DDReadPT(void* buffer, std::uint32_t count, std::uint32_t firstSector, std::uint32_t handle) {
    return ExportBarrier([&] { return TransferSectors(Transfer::kRead, buffer, count, firstSector, handle); });
}

std::int32_t __cdecl DDWritePT(void* buffer, std::uint32_t count, std::uint32_t firstSector, std::uint32_t handle) {
    return ExportBarrier([&] { return TransferSectors(Transfer::kWrite, buffer, count, firstSector, handle); });
}

// Changing the card's secure area is not offered.
std::int32_t __cdecl DDChangeSA(std::uint32_t, std::uint32_t handle) {
    return ExportBarrier([&] {
        CSDCtrl_DevIoCtrl* controller = nullptr;
        const std::int32_t result = OpenHandle(handle, controller);
        return result != DD_SUCCESS ? result : DD_ERR_IO;
    });
}
