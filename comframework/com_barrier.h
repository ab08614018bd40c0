#pragma once

#include <windows.h>

#include <new>

// Runs the body of a method that the system calls, so that no C++ exception
// leaves the module: no memory answers E_OUTOFMEMORY, anything else
// E_UNEXPECTED. The body returns the method's HRESULT.
template <typename Body>
HRESULT ComBarrier(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
