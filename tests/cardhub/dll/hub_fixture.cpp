#include "hub_fixture.h"

#include "test_files.h"

HubOnMachine::HubOnMachine()
    : m_sim(kMachineLibraryName), m_hub(DistributionFolder() + L"CARDHUB.DLL"),
      m_installed(m_sim.InstallInto(m_hub.Module())) {}

HubOnMachine::~HubOnMachine() {
    for (std::uint32_t handle = 1; handle <= kHandles; ++handle)
        Call("DDFini", {handle});
}

void HubOnMachine::Start(const std::string& scenario) {
    m_sim.Load(scenario);
    ASSERT_EQ(Call("DDSysInit", {}), DD_SUCCESS);
}

std::int32_t HubOnMachine::Init(std::uint32_t drive, std::uint32_t& handle) {
    handle = kUnwritten;
    return Call("DDInit", {Arg(&handle), drive});
}

std::int32_t HubOnMachine::Check(std::uint32_t drive, std::uint32_t& status) {
    status = kUnwritten;
    const std::int32_t result = Call("DDChkSDCard", {drive, Arg(&status)});
    // Only the low 16 bits are the call's to write.
    EXPECT_EQ(status >> 16, kUnwritten >> 16);
    status &= 0xFFFF;
    return result;
}

std::uint32_t HubOnMachine::SdDrives() {
    std::uint32_t mask = kUnwritten;
    EXPECT_EQ(Call("DDEnumSDDrive", {Arg(&mask), 0}), DD_SUCCESS);
    return mask;
}
