// The SD card drives and their cards: DDEnumSDDrive, DDChkSDCard, DDIdentify,
// DDSecureIdentify, DDLockDrive, DDUnlockDrive.
#include <algorithm>
#include <limits>

#include "card_geometry_classes.h"
#include "card_registers.h"
#include "dd_exports.h"
#include "device_queries.h"
#include "drv_check_dev_io_ctrl.h"
#include "hub_state.h"
#include "sd_card_disk.h"
#include "sector.h"

namespace {

// What a card tells of itself beyond its size: on the SD bus its CSD fields
// and protected area; a USB reader passes no SD command, and these stay 0.
struct CardRegisters {
    CardIdentity identity = {};
    std::uint32_t protectedSectors = 0;
};

std::int32_t ReadRegistersOf(OpenCard& card, CardRegisters& registers) {
    if (card.drive.path != CardPath::kSdHost)
        return DD_SUCCESS;
    CsdFields csd = {};
    std::uint32_t protectedAreaSize = 0;
    const std::int32_t result = ReadCardRegisters(card.controller, csd, protectedAreaSize);
    if (result != DD_SUCCESS)
        return result;
    registers.identity = IdentifyCard(csd, protectedAreaSize);
    registers.protectedSectors = ProtectedSectors(csd, protectedAreaSize);
    return DD_SUCCESS;
}

// The status bits of an SD card drive; DD_ERR_OPEN when its devices cannot be asked.
std::int32_t CardStatus(const SdCardDrive& drive, std::uint16_t& status) {
    const UniqueHandle volume = OpenForQueries(VolumePath(drive.volume.driveNumber));
    const UniqueHandle disk = OpenForReading(PhysicalDrivePath(drive.diskNumber));
    if (!volume.IsValid() || !disk.IsValid())
        return DD_ERR_OPEN;
    const std::optional<std::uint64_t> bytes = DiskLength(disk.Get());
    const std::uint64_t sectors = bytes.value_or(0) / kSectorBytes;
    // An empty reader slot holds no card, even where it answers the medium check.
    status = HasMedium(disk.Get()) && sectors > 0 ? DD_CARD_PRESENT : 0;
    const std::optional<MediumFacts> medium = QueryMedium(volume.Get());
    if (RefusesWrites(volume.Get()) || (medium && medium->writeProtected))
        status |= DD_CARD_WRITE_PROTECTED;
    bool highCapacity = sectors > kMaxStandardCapacitySectors;
    if (drive.path == CardPath::kSdHost) {
        CDrvCheck_DevIoCtrl checker;
        if (!checker.IsHighCapacity(drive.volume, highCapacity))
            return DD_ERR_OPEN;
    }
    if (highCapacity)
        status |= DD_CARD_HIGH_CAPACITY;
    return DD_SUCCESS;
}

} // namespace

std::int32_t __cdecl DDEnumSDDrive(std::uint32_t* mask, std::uint32_t) {
    return HubCall([&](HubState& state) {
        const std::int32_t checked = CheckCall(state, mask);
        if (checked != DD_SUCCESS)
            return checked;
        const ExcludedDisks excluded(HubModule());
        std::uint32_t drives = 0;
        for (std::uint32_t drive = kFirstVolumeDrive; drive <= kLastDrive; ++drive)
            if (CheckSdCardDrive(drive, excluded))
                drives |= 1u << drive;
        *mask = drives;
        return DD_SUCCESS;
    });
}

std::int32_t __cdecl DDChkSDCard(std::uint32_t driveArgument, std::uint16_t* status) {
    return HubCall([&](HubState& state) {
        std::uint16_t drive = 0;
        const std::int32_t checked = DriveFor(state, status, driveArgument, drive);
        if (checked != DD_SUCCESS)
            return checked;
        // Every answer from here on carries a status, 0 unless a card is found.
        *status = 0;
        const std::optional<SdCardDrive> found = CheckSdCardDrive(drive, ExcludedDisks(HubModule()));
        if (!found)
            return DD_ERR_NO_SD_DRIVE;
        std::uint16_t bits = 0;
        const std::int32_t result = CardStatus(*found, bits);
        if (result == DD_SUCCESS)
            *status = bits;
        return result;
    });
}

std::int32_t __cdecl DDIdentify(std::uint32_t* totalSectors, std::uint32_t* eraseSectorSize,
                                std::uint16_t* cylinders, std::uint16_t* heads, std::uint16_t* bytesPerSector,
                                std::uint16_t* sectorsPerTrack, std::uint8_t* readBlLen, std::uint16_t* cSize,
                                std::uint8_t* cSizeMult, std::uint8_t* tenth, std::uint8_t* eleventh,
                                std::uint32_t handle) {
    return HubCall([&](HubState& state) {
        const bool pointersGiven = totalSectors && eraseSectorSize && cylinders && heads && bytesPerSector &&
                                   sectorsPerTrack && readBlLen && cSize && cSizeMult && tenth && eleventh;
        OpenCard* card = nullptr;
        std::int32_t result = CardFor(state, pointersGiven ? totalSectors : nullptr, handle, card);
        if (result != DD_SUCCESS)
            return result;
        // The disk's size in 512-byte sectors; the formatter rescales other sector sizes itself.
        const std::optional<std::uint64_t> bytes = GeometryDiskSize(card->controller.PhysicalDrive());
        if (!bytes)
            return DD_ERR_IO;
        const std::uint32_t sectors = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(*bytes / kSectorBytes, std::numeric_limits<std::uint32_t>::max()));
        CardRegisters registers;
        result = ReadRegistersOf(*card, registers);
        if (result != DD_SUCCESS)
            return result;

        const DiskGeometry disk = DiskGeometryFor(sectors, registers.protectedSectors);
        *totalSectors = sectors;
        *eraseSectorSize = registers.identity.eraseSectorSize;
        *cylinders = disk.cylinders;
        *heads = disk.geometry.heads;
        *bytesPerSector = kSectorBytes;
        *sectorsPerTrack = disk.geometry.sectorsPerTrack;
        *readBlLen = registers.identity.readBlLen;
        *cSize = registers.identity.cSize;
        *cSizeMult = registers.identity.cSizeMult;
        return DD_SUCCESS;
    });
}

std::int32_t __cdecl DDSecureIdentify(std::uint32_t* protectedSectors, std::uint32_t handle) {
    return HubCall([&](HubState& state) {
        OpenCard* card = nullptr;
        std::int32_t result = CardFor(state, protectedSectors, handle, card);
        if (result != DD_SUCCESS)
            return result;
        CardRegisters registers;
        result = ReadRegistersOf(*card, registers);
        if (result == DD_SUCCESS)
            *protectedSectors = registers.protectedSectors;
        return result;
    });
}

// Windows 2000 and later lock through the volume, as the formatter's own drive
// does: the lock and unlock only check the handle.
std::int32_t __cdecl DDLockDrive(std::uint32_t handle) {
    return HubCall([&](HubState& state) {
        OpenCard* card = nullptr;
        return CardOf(state, handle, card);
    });
}

std::int32_t __cdecl DDUnlockDrive(std::uint32_t handle) {
    return HubCall([&](HubState& state) {
        OpenCard* card = nullptr;
        return CardOf(state, handle, card);
    });
}
