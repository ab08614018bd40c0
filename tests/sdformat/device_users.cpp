#include "device_users.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/swap.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace {

std::runtime_error SystemFailure(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

ScopedMount::ScopedMount(const std::string& source, const std::string& target, const std::string& type,
                         const std::string& data)
    : m_target(target) {
    if (::mount(source.c_str(), target.c_str(), type.c_str(), 0, data.empty() ? nullptr : data.c_str()) != 0)
        throw SystemFailure("mount " + source + " on " + target);
}

ScopedMount::~ScopedMount() {
    // A loop device detached just before lets go of its backing file a moment
    // later, from the kernel's own work queue: until then the mount is busy.
    constexpr int kTries = 100;
    for (int attempt = 1; ::umount2(m_target.c_str(), 0) != 0; ++attempt) {
        if (errno != EBUSY || attempt == kTries) {
            ADD_FAILURE() << "umount " << m_target << ": " << std::strerror(errno);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

ScopedSwap::ScopedSwap(const std::string& device) : m_device(device) {
    if (::swapon(device.c_str(), 0) != 0)
        throw SystemFailure("swapon " + device);
}

ScopedSwap::~ScopedSwap() {
    if (::swapoff(m_device.c_str()) != 0)
        ADD_FAILURE() << "swapoff " << m_device << ": " << std::strerror(errno);
}

UniqueFd OpenExclusively(const std::string& device) {
    UniqueFd fd(::open(device.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC));
    if (!fd.IsValid())
        throw SystemFailure("open " + device + " with O_EXCL");
    return fd;
}
