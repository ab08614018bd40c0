// Sector transfers of the whole physical drive, DDReadPT and DDWritePT, and
// DDChangeSA, which the library refuses.
#include "cardlink_exports.h"
#include "export_barrier.h"
#include "export_checks.h"
#include "sector_transfer.h"

namespace {

std::int32_t TransferOfHandle(SectorTransfer transfer, void* buffer, std::uint32_t count, std::uint32_t firstSector,
                              std::uint32_t handle) {
    CSDCtrl_DevIoCtrl* controller = nullptr;
    const std::int32_t result = OpenHandleFor(buffer, handle, controller);
    if (result != DD_SUCCESS)
        return result;
    return TransferSectors(*controller, transfer, buffer, static_cast<std::uint16_t>(count), firstSector);
}

} // namespace

std::int32_t __cdecl DDReadPT(void* buffer, std::uint32_t count, std::uint32_t firstSector, std::uint32_t handle) {
    return ExportBarrier([&] { return TransferOfHandle(SectorTransfer::kRead, buffer, count, firstSector, handle); });
}

std::int32_t __cdecl DDWritePT(void* buffer, std::uint32_t count, std::uint32_t firstSector, std::uint32_t handle) {
    return ExportBarrier([&] { return TransferOfHandle(SectorTransfer::kWrite, buffer, count, firstSector, handle); });
}

// Changing the card's secure area is not offered.
std::int32_t __cdecl DDChangeSA(std::uint32_t, std::uint32_t handle) {
    return ExportBarrier([&] {
        CSDCtrl_DevIoCtrl* controller = nullptr;
        const std::int32_t result = OpenHandle(handle, controller);
        return result != DD_SUCCESS ? result : DD_ERR_IO;
    });
}
