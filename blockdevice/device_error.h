#pragma once

#include <stdexcept>
#include <string>

// A block device that must not or cannot be formatted, or whose entry in
// sysfs cannot be read; the message says what the device is and why.
class DeviceError : public std::runtime_error {
public:
    explicit DeviceError(const std::string& message) : std::runtime_error(message) {}
};
