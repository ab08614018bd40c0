#include "format_drive.h"

#include <algorithm>
#include <memory>

#include "build_sd_format.h"
#include "system_area_stream.h"
#include "transfer_buffer.h"

std::unique_ptr<BuildSDFormat> CreateSDFormatBuilder(const SDCardInfo& card, VolumeSerialSource* serial,
                                                     SdxcFileSystem sdxc) {
    if (card.totalSectors <= kMaxFat16CardSectors)
        return std::make_unique<BuildSDFormatFAT16>(card, serial);
    if (card.totalSectors > kMaxSdhcCardSectors && sdxc == SdxcFileSystem::kExFat)
        return std::make_unique<BuildSDFormatExFAT>(card, serial);
    return std::make_unique<BuildSDFormatFAT32>(card, serial);
}

namespace {

void Report(FormatProgress* progress, std::uint32_t position) {
    if (progress)
        progress->SetPos(position);
}

} // namespace

void FormatDrive(SDDrive& drive, bool full, FormatProgress* progress, VolumeSerialSource* serial,
                 SdxcFileSystem sdxc) {
    const SDCardInfo& card = *drive.CardInfo();
    std::unique_ptr<BuildSDFormat> builder = CreateSDFormatBuilder(card, serial, sdxc);
    builder->Build();
    // Checked before the first write, so that such a card is left as it was.
    if (!builder->HasDataCluster())
        throw ErrorObject(kOriginCore, kLocCardTooSmall, kErrGeneral);

    const std::uint32_t ss = builder->GetSS();
    const std::uint32_t n = builder->GetNOM() + builder->GetSSA() + builder->GetExtraSectors();
    const std::uint32_t end = card.totalSectors;
    SystemAreaStream area(*builder, kFormatChunkSectors);

    if (progress) {
        progress->SetRange(full ? end : n);
        progress->SetPos(0);
    }
    for (std::uint32_t p = 0; p < n; p += kFormatChunkSectors) {
        Report(progress, p);
        const std::uint32_t count = std::min(n - p, kFormatChunkSectors);
        drive.WriteSectors(area.Sectors(p, count), p, count);
    }
    Report(progress, n);

    if (full) {
        const TransferBuffer fill(static_cast<std::size_t>(kFormatChunkSectors) * ss, 0xFF);
        // Bring the fill onto chunk boundaries; a card may end before the next one.
        const std::uint64_t aligned =
            (std::uint64_t(n) + kFormatChunkSectors - 1) / kFormatChunkSectors * kFormatChunkSectors;
        const std::uint32_t a = static_cast<std::uint32_t>(std::min<std::uint64_t>(aligned, end));
        if (a != n)
            drive.WriteSectors(fill.Data(), n, a - n);
        for (std::uint64_t p = a; p < end; p += kFormatChunkSectors) {
            const std::uint32_t first = static_cast<std::uint32_t>(p);
            Report(progress, first);
            drive.WriteSectors(fill.Data(), first, std::min(end - first, kFormatChunkSectors));
        }
        Report(progress, end);
    }
}
