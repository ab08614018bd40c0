#pragma once

#include <cstdint>

#include "dd_results.h"
#include "library_state.h"

// The first checks of the exports. Not being initialised is answered before
// anything else the caller got wrong.

// DD_SUCCESS when the library is initialised and the caller's pointer given.
inline std::int32_t CheckCall(const void* required) {
    if (!Library().initialised)
        return DD_ERR_NOT_INIT;
    return required ? DD_SUCCESS : DD_ERR_PARAM;
}

// DD_SUCCESS with the controller of an open DD handle of the initialised library.
inline std::int32_t OpenHandle(std::uint32_t handle, CSDCtrl_DevIoCtrl*& controller) {
    const LibraryState& library = Library();
    if (!library.initialised)
        return DD_ERR_NOT_INIT;
    controller = library.handles.Controller(handle);
    return controller ? DD_SUCCESS : DD_ERR_BAD_HANDLE;
}

// Both, the pointer checked before the handle.
inline std::int32_t OpenHandleFor(const void* required, std::uint32_t handle, CSDCtrl_DevIoCtrl*& controller) {
    const std::int32_t result = CheckCall(required);
    return result != DD_SUCCESS ? result : OpenHandle(handle, controller);
}
