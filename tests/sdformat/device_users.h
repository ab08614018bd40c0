#pragma once

#include <string>

#include "unique_fd.h"

// What takes a loop device into use for as long as the object lives, as a
// mounted file system, an active swap or another exclusive opener would
// while sdformat is asked to format it. Each throws std::runtime_error when
// the system refuses.

class ScopedMount {
public:
    ScopedMount(const std::string& source, const std::string& target, const std::string& type,
                const std::string& data = "");
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    ~ScopedMount();

private:
    std::string m_target;
};

class ScopedSwap {
public:
    explicit ScopedSwap(const std::string& device);
    ScopedSwap(const ScopedSwap&) = delete;
    ScopedSwap& operator=(const ScopedSwap&) = delete;
    ~ScopedSwap();

private:
    std::string m_device;
};

// Opens the device with O_EXCL, as a partitioning tool or a formatter would.
UniqueFd OpenExclusively(const std::string& device);
