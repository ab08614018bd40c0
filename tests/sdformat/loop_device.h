#pragma once

#include <string>

// Why the tests on loop devices cannot run on this machine (they need root
// and losetup), or empty when they can.
std::string LoopDevicesUnavailable();

// A loop device over a file the test made, attached with losetup and
// detached again when the object goes. No test reaches any other device.
class LoopDevice {
public:
    struct Options {
        bool readOnly = false;      // losetup -r
        bool partitionScan = false; // losetup -P: the kernel may re-read its partitions
    };

    LoopDevice(const std::string& backingFile, Options options);
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    ~LoopDevice();

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
