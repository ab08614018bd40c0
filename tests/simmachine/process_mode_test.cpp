// A whole program run as shipped: the stand-in beside it, the scenario named
// by CARDWELL_SIM_SCENARIO, the log and the image left behind.
#include <algorithm>
#include <sstream>

#include "sim_api.h"
#include "sim_fixture.h"
#include "temp_folder.h"
#include "test_files.h"
#include "whole_file.h"

namespace {

constexpr DWORD kTimeoutMs = 60000;
constexpr int kRanThrough = 502; // the host's last step: the version the scenario gives, not Wine's

// Runs the host program beside this test program with the variable set; its exit code.
DWORD RunHost(const std::wstring& scenarioPath) {
    const std::wstring program = OwnFolder() + L"sim_hub_host.exe";
    ::SetEnvironmentVariableW(kScenarioVariable, scenarioPath.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::wstring commandLine = L"\"" + program + L"\"";
    const BOOL started = ::CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                          nullptr, &startup, &process);
    ::SetEnvironmentVariableW(kScenarioVariable, nullptr);
    if (!started)
        return ~0u;
    const UniqueHandle processHandle(process.hProcess), thread(process.hThread);
    DWORD code = ~0u;
    if (::WaitForSingleObject(process.hProcess, kTimeoutMs) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.hProcess, &code);
    return code;
}

std::vector<std::string> Lines(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> lines;
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

class ProcessModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteWhole(m_folder.File(L"card.img"), std::vector<std::uint8_t>(64 * 512)));
    }
    std::string Scenario(const std::string& extra = "") const {
        return "system nt 5 2 3790\ndisk 1 file " + m_folder.FileText(L"card.img") +
               "\ndrive E disk 1\nlog " + m_folder.FileText(L"calls.log") + "\n" + extra;
    }
    std::wstring WriteScenario(const std::string& text) const {
        const std::wstring path = m_folder.File(L"scenario.txt");
        EXPECT_TRUE(WriteWhole(path, std::vector<std::uint8_t>(text.begin(), text.end())));
        return path;
    }

    TempFolder m_folder;
};

TEST_F(ProcessModeTest, TheProgramRunsAgainstTheScenario) {
    ASSERT_EQ(RunHost(WriteScenario(Scenario())), DWORD(kRanThrough));

    const std::vector<std::string> log = Lines(ReadWhole(m_folder.File(L"calls.log")));
    const std::vector<std::string> expected = {
        "GetProcAddress DDSysInit",
        "GetProcAddress DDInit",
        "GetProcAddress DDWritePT",
        "GetProcAddress DDFini",
        "GetProcAddress DDSysFini",
        "DDSysInit",
        "DDInit drive=5",
        "DDWritePT first=2 count=1 handle=0x105",
        "DDFini handle=0x105",
        "DDSysFini",
        "CreateFileW \\\\.\\PhysicalDrive1 access=0xC0000000 share=0x3 disposition=3 flags=0x20000000",
        "SetFilePointer disk:1 offset=512",
        "WriteFile disk:1 offset=512 bytes=512",
        "CloseHandle disk:1",
        "FreeLibrary CARDHUB.DLL",
        "GetVersionExW",
    };
    EXPECT_EQ(log, expected);

    // Both writes reached the image file.
    const std::vector<std::uint8_t> image = ReadWhole(m_folder.File(L"card.img"));
    ASSERT_EQ(image.size(), 64u * 512);
    EXPECT_TRUE(std::all_of(image.begin(), image.begin() + 512, [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(image.begin() + 512, image.begin() + 1024, [](std::uint8_t b) { return b == 0x5A; }));
    EXPECT_TRUE(std::all_of(image.begin() + 1024, image.begin() + 1536, [](std::uint8_t b) { return b == 0xA5; }));
}

TEST_F(ProcessModeTest, AUnixPathNamesTheScenarioToo) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        GTEST_SKIP() << "not running under Wine";
    const std::wstring path = WriteScenario(Scenario("hub DDInit results 0x1234\n"));
    char* name = unixName(path.c_str());
    ASSERT_NE(name, nullptr);
    const std::wstring unixPath = Widen(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    ASSERT_EQ(unixPath[0], L'/');
    // The scripted failure shows the scenario was read.
    EXPECT_EQ(RunHost(unixPath), 4u);
    const std::vector<std::string> log = Lines(ReadWhole(m_folder.File(L"calls.log")));
    EXPECT_NE(std::find(log.begin(), log.end(), "DDInit drive=5 -> 0x1234"), log.end());
}

TEST_F(ProcessModeTest, AScenarioThatCannotBeUsedKeepsTheLibraryFromLoading) {
    EXPECT_EQ(RunHost(WriteScenario(Scenario("drive Q disk 7\n"))), 2u);
    EXPECT_EQ(RunHost(m_folder.File(L"absent.txt")), 2u);
    EXPECT_TRUE(ReadWhole(m_folder.File(L"calls.log")).empty());
}

} // namespace
