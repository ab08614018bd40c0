// The device manager functions as the stand-in answers them: a scripted
// nonzero result first, else what the scenario's cards give.
#include <algorithm>

#include "dd_exports.h"
#include "machine.h"
#include "reported_geometry.h"
#include "text.h"

namespace {

// DDIdentify's second value: the erase unit, 64 KiB.
constexpr std::uint32_t kEraseUnitBytes = 0x10000;

struct ErrorResult {
    DWORD error;
    std::int32_t result;
};

// Transfer failures as the library reports them.
constexpr ErrorResult kTransferResults[] = {
    {ERROR_DEVICE_NOT_CONNECTED, kDDNoCard},
    {ERROR_WRITE_PROTECT, kDDWriteProtected},
    {ERROR_SECTOR_NOT_FOUND, kDDOutOfRange},
};

// The drive and disk a DD handle or drive number reaches.
struct Card {
    const DriveDescription* drive = nullptr;
    SimDisk* disk = nullptr;
};

Card CardIn(Machine& machine, wchar_t letter) {
    Card card;
    card.drive = letter ? machine.Drive(letter) : nullptr;
    card.disk = card.drive ? machine.Disk(card.drive->disk) : nullptr;
    return card;
}

wchar_t LetterOfDrive(std::uint32_t drive) {
    return drive >= 1 && drive <= 26 ? static_cast<wchar_t>(L'A' + drive - 1) : 0;
}

// A card that answers: its drive exists and it is in the reader.
bool IsPresent(const Card& card) {
    return card.disk && !card.disk->IsEmpty();
}

template <typename T, typename V>
void Put(T* out, V value) {
    if (out)
        *out = static_cast<T>(value);
}

template <typename Answer>
std::int32_t ServeDD(DDCall call, const std::string& line, Answer answer) {
    return WithMachine(std::int32_t(kDDNoCard), [&](Machine& machine) {
        DDResult result = machine.Hub().Next(call);
        if (result.value == 0)
            result = answer(machine);
        machine.Log().Add(result.value == 0 ? line : line + " -> " + result.text);
        return result.value;
    });
}

std::string HandleText(std::uint32_t handle) {
    return " handle=" + Hex(handle);
}

DDResult Transfer(Machine& machine, bool write, void* buffer, std::uint32_t count, std::uint32_t first,
                  std::uint32_t handle) {
    const Card card = CardIn(machine, machine.Hub().LetterOf(handle));
    if (!card.disk)
        return DDResult::Own(kDDNoCard);
    auto* data = static_cast<std::uint8_t*>(buffer);
    const DWORD error = write ? card.disk->Write(first, count, data) : card.disk->Read(first, count, data);
    if (error == NO_ERROR)
        return {};
    for (const ErrorResult& entry : kTransferResults)
        if (entry.error == error)
            return DDResult::Own(entry.result);
    return DDResult::Own(kDDNoCard);
}

std::string TransferLine(const char* call, std::uint32_t count, std::uint32_t first, std::uint32_t handle) {
    return std::string(call) + " first=" + std::to_string(first) + " count=" + std::to_string(count) +
           HandleText(handle);
}

DDResult Succeed(Machine&) {
    return {};
}

} // namespace

std::int32_t __cdecl DDSysInit() {
    return ServeDD(DDCall::kSysInit, "DDSysInit", Succeed);
}

std::int32_t __cdecl DDSysFini() {
    return ServeDD(DDCall::kSysFini, "DDSysFini", Succeed);
}

std::int32_t __cdecl DDInit(std::uint32_t* handle, std::uint32_t drive) {
    return ServeDD(DDCall::kInit, "DDInit drive=" + std::to_string(drive), [&](Machine& machine) {
        const wchar_t letter = LetterOfDrive(drive);
        if (!IsPresent(CardIn(machine, letter)))
            return DDResult::Own(kDDNoCard);
        const std::uint32_t given = machine.Script().initHandle.value_or(kDDHandleBase + drive);
        machine.Hub().Issue(given, letter);
        Put(handle, given);
        return DDResult{};
    });
}

std::int32_t __cdecl DDFini(std::uint32_t handle) {
    return ServeDD(DDCall::kFini, "DDFini" + HandleText(handle), Succeed);
}

std::int32_t __cdecl DDIdentify(std::uint32_t* totalSectors, std::uint32_t* second, std::uint16_t* cylinders,
                                std::uint16_t* heads, std::uint16_t* bytesPerSector, std::uint16_t* sectorsPerTrack,
                                std::uint8_t* seventh, std::uint16_t* eighth, std::uint8_t* ninth, std::uint8_t*,
                                std::uint8_t*, std::uint32_t handle) {
    return ServeDD(DDCall::kIdentify, "DDIdentify" + HandleText(handle), [&](Machine& machine) {
        const Card card = CardIn(machine, machine.Hub().LetterOf(handle));
        if (!IsPresent(card))
            return DDResult::Own(kDDNoCard);
        const HubAnswers& hub = card.drive->hub;
        const std::uint32_t sectorBytes = hub.bytesPerSector.value_or(kSectorBytes);
        const std::uint32_t factor = sectorBytes / kSectorBytes;
        const std::uint32_t cardSectors = card.disk->Sectors() / factor;
        const TrackGeometry geometry =
            ReportedGeometry(card.disk->Sectors() + std::uint64_t(hub.protectedSectors.value_or(0)) * factor);
        const std::uint32_t headCount = hub.heads.value_or(geometry.heads);
        const std::uint32_t trackSectors = hub.sectorsPerTrack.value_or(geometry.sectorsPerTrack);
        const std::uint32_t cylinderSectors = headCount * trackSectors;
        Put(totalSectors, cardSectors);
        Put(second, kEraseUnitBytes / sectorBytes);
        Put(cylinders, cylinderSectors ? std::min<std::uint32_t>(0xFFFF, cardSectors / cylinderSectors) : 0);
        Put(heads, headCount);
        Put(bytesPerSector, sectorBytes);
        Put(sectorsPerTrack, trackSectors);
        // Of the card's registers only these are cleared; the two arrays have
        // no size in the interface and are left alone.
        Put(seventh, 0);
        Put(eighth, 0);
        Put(ninth, 0);
        return DDResult{};
    });
}

std::int32_t __cdecl DDReadPT(void* buffer, std::uint32_t count, std::uint32_t firstSector, std::uint32_t handle) {
    return ServeDD(DDCall::kReadPT, TransferLine("DDReadPT", count, firstSector, handle), [&](Machine& machine) {
        return Transfer(machine, false, buffer, count, firstSector, handle);
    });
}

std::int32_t __cdecl DDWritePT(void* buffer, std::uint32_t count, std::uint32_t firstSector, std::uint32_t handle) {
    PassWriteHold([handle](Machine& machine) -> std::optional<unsigned> {
        const Card card = CardIn(machine, machine.Hub().LetterOf(handle));
        if (!card.drive)
            return std::nullopt;
        return card.drive->disk;
    });
    return ServeDD(DDCall::kWritePT, TransferLine("DDWritePT", count, firstSector, handle), [&](Machine& machine) {
        return Transfer(machine, true, buffer, count, firstSector, handle);
    });
}

std::int32_t __cdecl DDChkSDCard(std::uint32_t drive, std::uint16_t* status) {
    return ServeDD(DDCall::kChkSDCard, "DDChkSDCard drive=" + std::to_string(drive), [&](Machine& machine) {
        const Card card = CardIn(machine, LetterOfDrive(drive));
        if (!card.disk)
            return DDResult::Own(kDDNoCard);
        std::uint32_t bits = 0;
        if (IsPresent(card))
            bits = kCardPresent | (card.disk->IsWriteProtected() ? kCardWriteProtected : 0);
        Put(status, card.drive->hub.status.value_or(bits));
        return DDResult{};
    });
}

std::int32_t __cdecl DDEnumSDDrive(std::uint32_t* mask, std::uint32_t) {
    return ServeDD(DDCall::kEnumSDDrive, "DDEnumSDDrive", [&](Machine& machine) {
        // Bit n for drive number n: A: is bit 1.
        std::uint32_t drives = 0;
        for (const auto& [letter, drive] : machine.Script().drives)
            if (drive.sd)
                drives |= 1u << (letter - L'A' + 1); // bit n for drive number n: A is 1
        Put(mask, machine.Script().mask.value_or(drives));
        return DDResult{};
    });
}

std::int32_t __cdecl DDLockDrive(std::uint32_t handle) {
    return ServeDD(DDCall::kLockDrive, "DDLockDrive" + HandleText(handle), [&](Machine& machine) {
        const Card card = CardIn(machine, machine.Hub().LetterOf(handle));
        return card.drive && card.drive->held ? DDResult::Own(kDDLockRefused) : DDResult{};
    });
}

std::int32_t __cdecl DDUnlockDrive(std::uint32_t handle) {
    return ServeDD(DDCall::kUnlockDrive, "DDUnlockDrive" + HandleText(handle), Succeed);
}

std::int32_t __cdecl DDSecureIdentify(std::uint32_t* protectedSectors, std::uint32_t handle) {
    return ServeDD(DDCall::kSecureIdentify, "DDSecureIdentify" + HandleText(handle), [&](Machine& machine) {
        const Card card = CardIn(machine, machine.Hub().LetterOf(handle));
        if (!IsPresent(card))
            return DDResult::Own(kDDNoCard);
        Put(protectedSectors, card.drive->hub.protectedSectors.value_or(0));
        return DDResult{};
    });
}
