#include "machine_fixture.h"

namespace {

bool StartsWith(const std::string& line, const char* prefix) {
    return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

} // namespace

std::vector<std::string> ScanLookups(const std::string& known) {
    std::vector<std::string> lines;
    for (char letter = 'c'; letter <= 'z'; ++letter)
        lines.push_back(std::string("GetVolumeNameForVolumeMountPointA ") + letter + ":\\" +
                        (known.find(letter) != std::string::npos ? "" : " -> fail"));
    return lines;
}

std::vector<std::uint8_t> Pattern(std::size_t bytes, std::uint8_t seed, unsigned step) {
    std::vector<std::uint8_t> data(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<std::uint8_t>(seed + i * step);
    return data;
}

CardLinkOnMachine::~CardLinkOnMachine() {
    for (std::uint32_t handle = 0; handle < kHandleSlots; ++handle)
        Call("DDFini", {handle});
}

void CardLinkOnMachine::Start(const std::string& scenario) {
    m_sim.Load(scenario);
    ASSERT_EQ(Call("DDSysInit", {}), DD_SUCCESS);
}

std::int32_t CardLinkOnMachine::Init(std::uint32_t drive, std::uint32_t& handle) {
    handle = kUnwritten;
    return Call("DDInit", {Arg(&handle), drive});
}

std::uint32_t CardLinkOnMachine::OpenHandle(std::uint32_t drive) {
    std::uint32_t handle = 0;
    const std::int32_t result = Init(drive, handle);
    EXPECT_EQ(result, DD_SUCCESS) << "DDInit for drive " << drive;
    return result == DD_SUCCESS ? handle : 0xFFFFFFFF;
}

int CardLinkOnMachine::DevicesLeftOpen() const {
    int open = 0;
    for (const std::string& line : m_sim.Log()) {
        if (StartsWith(line, "CreateFile") && line.find(" -> fail") == std::string::npos)
            ++open;
        else if (StartsWith(line, "CloseHandle"))
            --open;
    }
    return open;
}
