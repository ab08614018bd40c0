// The library's frame: DDSysInit, DDSysFini, DDInit, DDFini.
#include <memory>

#include "dd_exports.h"
#include "hub_state.h"

namespace {

// Windows 2000 and later: the volume, disk and storage requests the library
// works with are theirs. Windows 98 and Me open no volume or disk as a
// device, and NT 4 lacks the storage requests.
bool IsSupportedSystem() {
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    return ::GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5;
}

} // namespace

std::int32_t __cdecl DDSysInit() {
    return HubCall([](HubState& state) {
        if (state.initialised)
            return DD_ERR_ALREADY_INIT;
        if (!IsSupportedSystem())
            return DD_ERR_UNSUPPORTED_SYSTEM;
        state.handles.Reset();
        state.initialised = true;
        return DD_SUCCESS;
    });
}

std::int32_t __cdecl DDSysFini() {
    return HubCall([](HubState& state) {
        if (!state.initialised)
            return DD_ERR_NOT_INIT;
        if (state.handles.AnyOpen())
            return DD_ERR_HANDLES_OPEN;
        state.initialised = false;
        return DD_SUCCESS;
    });
}

std::int32_t __cdecl DDInit(std::uint32_t* handle, std::uint32_t driveArgument) {
    return HubCall([&](HubState& state) {
        std::uint16_t drive = 0;
        const std::int32_t checked = DriveFor(state, handle, driveArgument, drive);
        if (checked != DD_SUCCESS)
            return checked;
        const std::optional<SdCardDrive> found = CheckSdCardDrive(drive, ExcludedDisks(HubModule()));
        if (!found)
            return DD_ERR_NOT_SD_DRIVE;

        // From here on a refusal hands out no handle.
        *handle = 0;
        if (state.handles.AllInUse())
            return DD_ERR_NO_HANDLE;
        auto card = std::make_unique<OpenCard>();
        card->drive = *found;
        if (!card->controller.Open(found->volume))
            return DD_ERR_OPEN;
        *handle = state.handles.Open(std::move(card));
        return DD_SUCCESS;
    });
}

std::int32_t __cdecl DDFini(std::uint32_t handle) {
    return HubCall([&](HubState& state) {
        if (!state.initialised)
            return DD_ERR_NOT_INIT;
        return state.handles.Close(handle) ? DD_SUCCESS : DD_ERR_BAD_HANDLE;
    });
}
