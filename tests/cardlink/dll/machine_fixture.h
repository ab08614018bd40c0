#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cardlink_library.h"
#include "dd_results.h"
#include "sim_client.h"

// Drive numbers as the DD functions take them: 1 for A:.
constexpr std::uint32_t DriveNumber(char letter) {
    return static_cast<std::uint32_t>(letter - 'A' + 1);
}

constexpr std::uint32_t kDriveE = DriveNumber('E');

// The DD handles there are: 0 to 49.
constexpr std::uint32_t kHandleSlots = 50;

// What an output holds until a call writes it, and what a buffer holds past
// the bytes a call may write.
constexpr std::uint32_t kUnwritten = 0xA5A5A5A5;
constexpr std::uint8_t kGuard = 0xEE;

// One card of 30,000 sectors on the SD bus, in E:.
constexpr char kCardInE[] = "disk 1 sectors 30000\ndrive E disk 1\n";

// The volume name lookups of one scan: C: to Z: in order, answered for the
// drives whose lower-case letters `known` holds and refused for the rest.
std::vector<std::string> ScanLookups(const std::string& known);

// Byte i is seed + i × step, modulo 256.
std::vector<std::uint8_t> Pattern(std::size_t bytes, std::uint8_t seed, unsigned step = 1);

// CARDLINK.dll with the simulated machine installed into it before its first
// call, so that every drive it scans and every device it opens is the
// machine's. Each test meets a freshly loaded library.
class CardLinkOnMachine : public testing::Test {
protected:
    CardLinkOnMachine() : m_installed(m_sim.InstallInto(m_dd.Module())) {}
    // Closes every DD handle while the machine is still installed, so that the
    // library's unloading closes none of the machine's handles behind its back.
    ~CardLinkOnMachine() override;

    // Loads the machine and initialises the library.
    void Start(const std::string& scenario);

    std::int32_t Call(const char* name, const std::vector<std::uint32_t>& args) { return m_dd.Call(name, args); }

    // DDInit's result, and the handle as it wrote it (kUnwritten when it did not).
    std::int32_t Init(std::uint32_t drive, std::uint32_t& handle);
    // A handle that must open; a test failure, and 0xFFFFFFFF, when it does not.
    std::uint32_t OpenHandle(std::uint32_t drive);

    // Devices the log shows opened and not yet closed.
    int DevicesLeftOpen() const;

    SimMachine m_sim;
    CardLinkLibrary m_dd;
    const SimMachine::Installation m_installed;
};
