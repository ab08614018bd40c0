// The library's frame: DDSysInit, DDSysFini, DDInit, DDFini.
#include <cstring>
#include <memory>
#include <new>

#include "cardlink_exports.h"
#include "export_barrier.h"
#include "export_checks.h"
#include "library_state.h"

std::int32_t __cdecl DDSysInit() {
    return ExportBarrier([] {
        LibraryState& library = Library();
        if (library.initialised)
            return DD_ERR_ALREADY_INIT;
        library.drives.Clear();
        library.handles.Reset();
        library.initialised = true;
        return DD_SUCCESS;
    });
}

std::int32_t __cdecl DDSysFini() {
    return ExportBarrier([] {
        LibraryState& library = Library();
        if (!library.initialised)
            return DD_ERR_NOT_INIT;
        if (library.handles.AnyOpen())
            return DD_ERR_HANDLES_OPEN;
        library.initialised = false;
        return DD_SUCCESS;
    });
}

std::int32_t __cdecl DDInit(std::uint32_t* handle, std::uint32_t driveArgument) {
    return ExportBarrier([&] {
        const std::int32_t checked = CheckCall(handle);
        if (checked != DD_SUCCESS)
            return checked;
        LibraryState& library = Library();
        const std::uint16_t drive = static_cast<std::uint16_t>(driveArgument);
        if (!IsDriveNumber(drive))
            return DD_ERR_BAD_DRIVE;
        ScanSDDrives();
        const DriveEntry& entry = library.drives.Entry(drive);
        if (!entry.valid)
            return DD_ERR_NOT_SD_DRIVE;

        // From here on a refusal hands out no handle.
        const auto refuse = [&](std::int32_t result) {
            *handle = 0;
            return result;
        };
        HandleSlot* slot = library.handles.FreeSlot();
        if (!slot)
            return refuse(DD_ERR_NO_HANDLE);
        std::unique_ptr<CSDCtrl_DevIoCtrl> controller(new (std::nothrow) CSDCtrl_DevIoCtrl);
        if (!controller)
            return refuse(DD_ERR_MEMORY);
        DriveVolume volume;
        volume.driveNumber = entry.driveNumber;
        std::memcpy(volume.volumeName, entry.volumeName, kVolumeNameBytes);
        if (!controller->Open(volume))
            return refuse(DD_ERR_OPEN);

        slot->controller = std::move(controller);
        slot->driveNumber = drive;
        *handle = slot->handle;
        return DD_SUCCESS;
    });
}

std::int32_t __cdecl DDFini(std::uint32_t handle) {
    return ExportBarrier([&] {
        LibraryState& library = Library();
        if (!library.initialised)
            return DD_ERR_NOT_INIT;
        return library.handles.Release(handle) ? DD_SUCCESS : DD_ERR_BAD_HANDLE;
    });
}
