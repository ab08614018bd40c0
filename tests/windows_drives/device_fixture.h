#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "create_drive.h"
#include "error_object.h"
#include "sd_device_manager.h"
#include "sd_drive.h"
#include "sim_client.h"

// Drive E: (number 5) holding disk 1 on a simulated machine.
constexpr int kDriveE = 5;

// A simulated machine installed into this test program for one test.
class DeviceTest : public ::testing::Test {
protected:
    void Load(const std::string& scenario) { m_sim.Load(scenario); }
    SimMachine& Sim() { return m_sim; }

    // A card of this many sectors in drive E: on the given system.
    static std::string Card(std::uint32_t sectors, const std::string& system = "nt 10 0 19045") {
        return "system " + system + "\ndisk 1 sectors " + std::to_string(sectors) + "\ndrive E disk 1\n";
    }

    std::vector<std::string> Calls(const std::string& prefix) { return m_sim.Calls(prefix); }

    // Drive E: of a fresh machine, with the log cleared after it was made.
    SDDrive& OpenDrive(const std::string& scenario) {
        m_drive.reset(); // before the manager it was made from
        Load(scenario);
        m_manager = std::make_unique<SDDeviceManager>();
        m_drive = CreateDrive(*m_manager, kDriveE);
        if (!m_drive)
            throw std::runtime_error("no drive for this system");
        m_sim.ClearLog();
        return *m_drive;
    }

private:
    SimMachine m_sim;

protected:
    std::unique_ptr<SDDeviceManager> m_manager;
    std::unique_ptr<SDDrive> m_drive;
};

// Runs an action that must throw ErrorObject with exactly these fields.
inline ::testing::AssertionResult ThrowsError(const std::function<void()>& action, std::int32_t origin,
                                              std::int32_t location, std::int32_t code) {
    try {
        action();
    } catch (const ErrorObject& e) {
        if (e.Origin() == origin && e.Location() == location && e.Code() == code)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "threw (" << e.Origin() << ", " << e.Location() << ", 0x"
                                             << std::hex << e.Code() << ")";
    }
    return ::testing::AssertionFailure() << "nothing thrown";
}
