#pragma once

#include <cstdint>

// Who raised an error: the format core and the device manager binding use 0,
// the dialog 32.
enum : std::int32_t {
    kOriginCore = 0,
    kOriginDialog = 32,
};

// The program's own failure codes; any other nonzero code is a DD result.
enum : std::int32_t {
    kErrGeneral = 0xFF00,       // no DD handle, no memory, a transfer or system call failed
    kErrOpenDevice = 0xFF01,    // opening a device failed
    kErrLoadLibrary = 0xFF02,   // the device manager library could not be loaded
    kErrDeviceControl = 0xFF03, // a device control request failed
    kErrNoDrive = 0xFF05,       // no drive object could be made
};

// The formatter's one exception type. Thrown by value, caught by reference;
// a handler that passes it on throws a copy.
class ErrorObject {
public:
    ErrorObject(std::int32_t origin, std::int32_t location, std::int32_t code)
        : m_nOrigin(origin), m_nLocation(location), m_nCode(code) {}
    virtual ~ErrorObject() = default;

    std::int32_t Origin() const { return m_nOrigin; }
    std::int32_t Location() const { return m_nLocation; }
    std::int32_t Code() const { return m_nCode; }

private:
    std::int32_t m_nOrigin;
    std::int32_t m_nLocation;
    std::int32_t m_nCode;
};
