#pragma once

#include <cstdint>
#include <new>

#include "dd_results.h"

// Runs an export's body so that no exception crosses the C boundary: no
// memory answers DD_ERR_MEMORY, anything else DD_ERR_IO.
template <typename Body>
std::int32_t ExportBarrier(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return DD_ERR_MEMORY;
    } catch (...) {
        return DD_ERR_IO;
    }
}
