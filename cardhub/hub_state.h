#pragma once

#include <windows.h>

#include <cstdint>

#include "critical_section.h"
#include "export_barrier.h"
#include "hub_handles.h"

// The device manager's process-wide state. The formatter's dialog thread and
// its format worker call at the same time, so every export holds the state
// for its whole call (HubCall); no call waits on anything but the system's
// answers to device requests.
struct HubState {
    bool initialised = false; // between DDSysInit and DDSysFini
    HubHandles handles;
};

// The library's own module, for the folder it was loaded from.
void SetHubModule(HMODULE module);
HMODULE HubModule();

// Holds the state for one export's body, which no exception leaves (see ExportBarrier).
class HubHold {
public:
    HubHold();
    HubState& State();

private:
    CriticalSection::Hold m_hold;
};

template <typename Body>
std::int32_t HubCall(Body&& body) noexcept {
    return ExportBarrier([&] {
        HubHold hold;
        return body(hold.State());
    });
}

// The first checks of an export: the library initialised, then the caller's pointer given.
inline std::int32_t CheckCall(const HubState& state, const void* required) {
    if (!state.initialised)
        return DD_ERR_NOT_INIT;
    return required ? DD_SUCCESS : DD_ERR_PARAM;
}

// The drive number of a call (the argument's low 16 bits), after the pointer check.
inline std::int32_t DriveFor(const HubState& state, const void* required, std::uint32_t argument,
                             std::uint16_t& drive) {
    const std::int32_t result = CheckCall(state, required);
    if (result != DD_SUCCESS)
        return result;
    drive = static_cast<std::uint16_t>(argument);
    return IsDriveNumber(drive) ? DD_SUCCESS : DD_ERR_BAD_DRIVE;
}

// The card of an open handle of the initialised library.
inline std::int32_t CardOf(const HubState& state, std::uint32_t handle, OpenCard*& card) {
    if (!state.initialised)
        return DD_ERR_NOT_INIT;
    card = state.handles.Find(handle);
    return card ? DD_SUCCESS : DD_ERR_BAD_HANDLE;
}

// Both, the pointer checked before the handle.
inline std::int32_t CardFor(const HubState& state, const void* required, std::uint32_t handle, OpenCard*& card) {
    const std::int32_t result = CheckCall(state, required);
    return result != DD_SUCCESS ? result : CardOf(state, handle, card);
}
