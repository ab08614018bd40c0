#include "loop_device.h"

#include <unistd.h>

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"

std::string LoopDevicesUnavailable() {
    if (::geteuid() != 0)
        return "loop devices need root";
    if (::access(LOSETUP_PATH, X_OK) != 0)
        return std::string(LOSETUP_PATH) + " cannot be run";
    return {};
}

LoopDevice::LoopDevice(const std::string& backingFile, Options options) {
    std::vector<std::string> argv{LOSETUP_PATH, "--find", "--show"};
    if (options.readOnly)
        argv.push_back("--read-only");
    if (options.partitionScan)
        argv.push_back("--partscan");
    argv.push_back(backingFile);
    const ProcessResult attach = RunProcess(argv);
    if (attach.exitCode != 0 || attach.out.rfind("/dev/loop", 0) != 0)
        throw std::runtime_error("losetup failed for " + backingFile + ": " + attach.err);
    m_path = attach.out.substr(0, attach.out.find('\n'));
}

LoopDevice::~LoopDevice() {
    const ProcessResult detach = RunProcess({LOSETUP_PATH, "--detach", m_path});
    if (detach.exitCode != 0)
        ADD_FAILURE() << "losetup --detach " << m_path << " failed: " << detach.err;
}
