// Card and drive queries: DDChkSDCard, DDSysDrive, DDIdentify,
// DDSecureIdentify, DDLockDrive, DDUnlockDrive.
#include <memory>
#include <new>

#include "card_registers.h"
#include "cardlink_exports.h"
#include "drv_check_dev_io_ctrl.h"
#include "export_barrier.h"
#include "export_checks.h"
#include "sector.h"

namespace {

// Reads the registers of the card behind a handle, after the checks of both
// identifications: the handle's range is checked ahead of the caller's pointers.
std::int32_t ReadCardOfHandle(std::uint32_t handle, bool pointersGiven, CsdFields& csd,
                              std::uint32_t& protectedAreaSize) {
    if (!Library().initialised)
        return DD_ERR_NOT_INIT;
    if (handle >= HandleTable::kSlots)
        return DD_ERR_BAD_HANDLE;
    if (!pointersGiven)
        return DD_ERR_PARAM;
    CSDCtrl_DevIoCtrl* controller = nullptr;
    const std::int32_t result = OpenHandle(handle, controller);
    if (result != DD_SUCCESS)
        return result;
    return ReadCardRegisters(*controller, csd, protectedAreaSize);
}

// Nothing is locked: the lock and unlock only check the handle.
std::int32_t CheckHandle(std::uint32_t handle) {
    CSDCtrl_DevIoCtrl* controller = nullptr;
    return OpenHandle(handle, controller);
}

} // namespace

std::int32_t __cdecl DDChkSDCard(std::uint32_t driveArgument, std::uint16_t* status) {
    return ExportBarrier([&] {
        const std::int32_t checked = CheckCall(status);
        if (checked != DD_SUCCESS)
            return checked;
        ScanSDDrives();
        const std::uint16_t drive = static_cast<std::uint16_t>(driveArgument);
        if (!IsDriveNumber(drive))
            return DD_ERR_BAD_DRIVE;

        // Every answer from here on carries a status, 0 unless a card is found.
        *status = 0;
        const std::unique_ptr<CDrvCheck_DevIoCtrl> checker(new (std::nothrow) CDrvCheck_DevIoCtrl);
        if (!checker)
            return DD_ERR_MEMORY;
        DriveVolume volume;
        volume.driveNumber = drive;
        if (!checker->GetVolumeName(volume) || !checker->IsSDDevice(volume))
            return DD_ERR_NO_SD_DRIVE;
        bool writable = false, highCapacity = false;
        if (!checker->IsWritable(volume, writable) || !checker->IsHighCapacity(volume, highCapacity))
            return DD_ERR_OPEN;
        *status = static_cast<std::uint16_t>(DD_CARD_PRESENT | (writable ? 0 : DD_CARD_WRITE_PROTECTED) |
                                             (highCapacity ? DD_CARD_HIGH_CAPACITY : 0));
        return DD_SUCCESS;
    });
}

std::int32_t __cdecl DDSysDrive(std::uint32_t key, std::uint16_t* drive) {
    return ExportBarrier([&] {
        const std::int32_t checked = CheckCall(drive);
        if (checked != DD_SUCCESS)
            return checked;
        ScanSDDrives();
        *drive = static_cast<std::uint16_t>(Library().drives.BindDrive(static_cast<std::uint16_t>(key)));
        return *drive != 0 ? DD_SUCCESS : DD_ERR_NO_SD_DRIVE;
    });
}

std::int32_t __cdecl DDIdentify(std::uint32_t* userSectors, std::uint32_t* eraseSectorSize,
                                std::uint16_t* cylinders, std::uint16_t* heads,
                                std::uint16_t* bytesPerSector, std::uint16_t* sectorsPerTrack,
                                std::uint8_t* readBlLen, std::uint16_t* cSize, std::uint8_t* cSizeMult,
                                std::uint8_t* tenth, std::uint8_t* eleventh, std::uint32_t handle) {
    return ExportBarrier([&] {
        const bool pointersGiven = userSectors && eraseSectorSize && cylinders && heads && bytesPerSector &&
                                   sectorsPerTrack && readBlLen && cSize && cSizeMult && tenth && eleventh;
        CsdFields csd = {};
        std::uint32_t protectedAreaSize = 0;
        const std::int32_t result = ReadCardOfHandle(handle, pointersGiven, csd, protectedAreaSize);
        if (result != DD_SUCCESS)
            return result;

        const CardIdentity card = IdentifyCard(csd, protectedAreaSize);
        *userSectors = card.userSectors;
        *eraseSectorSize = card.eraseSectorSize;
        *cylinders = card.cylinders;
        *heads = card.geometry.heads;
        *bytesPerSector = kSectorBytes;
        *sectorsPerTrack = card.geometry.sectorsPerTrack;
        *readBlLen = card.readBlLen;
        *cSize = card.cSize;
        *cSizeMult = card.cSizeMult;
        return DD_SUCCESS;
    });
}

std::int32_t __cdecl DDSecureIdentify(std::uint32_t* protectedSectors, std::uint32_t handle) {
    return ExportBarrier([&] {
        CsdFields csd = {};
        std::uint32_t protectedAreaSize = 0;
        const std::int32_t result = ReadCardOfHandle(handle, protectedSectors != nullptr, csd, protectedAreaSize);
        if (result != DD_SUCCESS)
            return result;
        *protectedSectors = ProtectedSectors(csd, protectedAreaSize);
        return DD_SUCCESS;
    });
}

std::int32_t __cdecl DDLockDrive(std::uint32_t handle) {
    return ExportBarrier([&] { return CheckHandle(handle); });
}

std::int32_t __cdecl DDUnlockDrive(std::uint32_t handle) {
    return ExportBarrier([&] { return CheckHandle(handle); });
}
