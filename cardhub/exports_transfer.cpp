// Sector transfers of the whole physical drive: DDReadPT and DDWritePT.
#include "dd_exports.h"
#include "hub_state.h"
#include "sector_transfer.h"

namespace {

std::int32_t TransferOfHandle(SectorTransfer transfer, void* buffer, std::uint32_t count, std::uint32_t firstSector,
                              std::uint32_t handle) {
    return HubCall([&](HubState& state) {
        OpenCard* card = nullptr;
        const std::int32_t result = CardFor(state, buffer, handle, card);
        if (result != DD_SUCCESS)
            return result;
        return TransferSectors(card->controller, transfer, buffer, static_cast<std::uint16_t>(count), firstSector);
    });
}

} // namespace

std::int32_t __cdecl DDReadPT(void* buffer, std::uint32_t count, std::uint32_t firstSector, std::uint32_t handle) {
    return TransferOfHandle(SectorTransfer::kRead, buffer, count, firstSector, handle);
}

std::int32_t __cdecl DDWritePT(void* buffer, std::uint32_t count, std::uint32_t firstSector, std::uint32_t handle) {
    return TransferOfHandle(SectorTransfer::kWrite, buffer, count, firstSector, handle);
}
