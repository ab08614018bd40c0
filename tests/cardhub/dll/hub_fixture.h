#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dd_library.h"
#include "dd_results.h"
#include "sim_client.h"

// Drive numbers as the DD functions take them: 1 for A:.
constexpr std::uint32_t DriveNumber(char letter) {
    return static_cast<std::uint32_t>(letter - 'A' + 1);
}

// What an output holds until a call writes it.
constexpr std::uint32_t kUnwritten = 0xA5A5A5A5;

// The DD handles there are: 1 to 50.
constexpr std::uint32_t kHandles = 50;

// Our CARDHUB.DLL from the distribution folder, with the simulated machine of
// SIMMACHINE.DLL installed into it before its first call, so that every
// drive it checks and every device it opens is the machine's. Each test
// meets a freshly loaded library.
class HubOnMachine : public testing::Test {
protected:
    HubOnMachine();
    // Closes every DD handle while the machine is still installed.
    ~HubOnMachine() override;

    // Loads the machine and initialises the library.
    void Start(const std::string& scenario);

    std::int32_t Call(const char* name, const std::vector<std::uint32_t>& args) { return m_hub.Call(name, args); }

    // DDInit's result, and the handle as it wrote it (kUnwritten when it did not).
    std::int32_t Init(std::uint32_t drive, std::uint32_t& handle);
    // DDChkSDCard's result, and the status bits as it wrote them (kUnwritten's low half when it did not).
    std::int32_t Check(std::uint32_t drive, std::uint32_t& status);
    // DDEnumSDDrive's mask; a test failure when the call fails.
    std::uint32_t SdDrives();

    SimMachine m_sim;
    DDLibrary m_hub;
    const SimMachine::Installation m_installed;
};
