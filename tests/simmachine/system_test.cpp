// The system as the machine presents it, and what it leaves to the real one.
#include <windows.h>
#include <shlobj.h>

#include <thread>
#include <utility>

#include "sim_fixture.h"
#include "temp_folder.h"

namespace {

class SystemTest : public SimTest {};

// The compiler may keep an import's address in a register across calls in
// one function; a call of its own reads the slot afresh.
__attribute__((noinline)) DWORD MajorVersion() {
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    return ::GetVersionExW(&version) ? version.dwMajorVersion : 0;
}

TEST_F(SystemTest, VersionFollowsTheScenario) {
    struct Case {
        const char* system;
        DWORD platform, major, minor, build;
    };
    const Case cases[] = {
        {"", VER_PLATFORM_WIN32_NT, 10, 0, 19045},
        {"system nt 5 1 2600", VER_PLATFORM_WIN32_NT, 5, 1, 2600},
        // Windows 98 SE: the version again in the build number's high word.
        {"system 9x 4 10 2222", VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A08AE},
        {"system win32s 3 10 0", VER_PLATFORM_WIN32s, 3, 10, 0x030A0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        m_sim.Load(c.system);
        OSVERSIONINFOEXW version = {};
        version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        ASSERT_TRUE(::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)));
        EXPECT_EQ(version.dwPlatformId, c.platform);
        EXPECT_EQ(version.dwMajorVersion, c.major);
        EXPECT_EQ(version.dwMinorVersion, c.minor);
        EXPECT_EQ(version.dwBuildNumber, c.build);
        version.dwOSVersionInfoSize = sizeof version;
        EXPECT_TRUE(::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)));
        version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW) - 4;
        EXPECT_FALSE(::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)));
        EXPECT_EQ(::GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        const std::vector<std::string> expected = {"GetVersionExW", "GetVersionExW", "GetVersionExW -> fail"};
        EXPECT_EQ(m_sim.Log(), expected);
    }
}

// A folder's name from a query's answer; empty when it failed.
std::wstring Folder(const wchar_t* buffer, UINT length) {
    return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

// The Windows folders as a program asks for them, each from a call of its own.
__attribute__((noinline)) std::wstring WindowsFolder() {
    wchar_t folder[MAX_PATH];
    return Folder(folder, ::GetWindowsDirectoryW(folder, MAX_PATH));
}
__attribute__((noinline)) std::wstring SystemWindowsFolder() {
    wchar_t folder[MAX_PATH];
    return Folder(folder, ::GetSystemWindowsDirectoryW(folder, MAX_PATH));
}
__attribute__((noinline)) UINT WindowsFolderSize() {
    return ::GetWindowsDirectoryW(nullptr, 0);
}

// On a terminal server a program not marked as aware of it gets the user's
// own Windows folder; the system's stays where it is.
TEST_F(SystemTest, TheUsersWindowsFolderIsWhatGetWindowsDirectoryAnswers) {
    const std::wstring system = SystemWindowsFolder();
    ASSERT_FALSE(system.empty());
    m_sim.Load("");
    EXPECT_EQ(WindowsFolder(), system);
    m_sim.Load("user windows-folder C:\\users\\card\\WINDOWS");
    EXPECT_EQ(WindowsFolder(), L"C:\\users\\card\\WINDOWS");
    EXPECT_EQ(WindowsFolderSize(), 22u); // with its terminating zero
    EXPECT_EQ(SystemWindowsFolder(), system);
}

TEST_F(SystemTest, InstallingTwiceIsOnceAndUninstallingRestores) {
    m_sim.Load("system nt 5 1 2600");
    const HMODULE self = ::GetModuleHandleW(nullptr);
    const auto install = reinterpret_cast<SimInstallFn>(reinterpret_cast<void*>(::GetProcAddress(m_sim.Library(), "SimInstall")));
    const auto uninstall =
        reinterpret_cast<SimUninstallFn>(reinterpret_cast<void*>(::GetProcAddress(m_sim.Library(), "SimUninstall")));
    ASSERT_TRUE(install && uninstall);
    EXPECT_EQ(install(self), 0);
    // The stand-in cannot route its own imports to itself.
    EXPECT_NE(install(m_sim.Library()), 0);
    EXPECT_EQ(MajorVersion(), 5u);
    uninstall();
    EXPECT_NE(MajorVersion(), 5u); // Wine's own answer
    uninstall();
    EXPECT_EQ(install(self), 0);
    EXPECT_EQ(MajorVersion(), 5u);
    EXPECT_EQ(m_sim.Calls("GetVersionExW").size(), 2u);
}

TEST_F(SystemTest, OrdinaryFilesPassThroughUnlogged) {
    m_sim.Load("disk 1 sectors 100\ndrive E disk 1");
    TempFolder folder;
    const std::wstring path = folder.File(L"plain.bin");
    {
        UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file.IsValid());
        const std::vector<std::uint8_t> data = Pattern(100, 1);
        ASSERT_EQ(WriteAt(file.Get(), 0, data), NO_ERROR);
        std::vector<std::uint8_t> back(100);
        ASSERT_EQ(ReadAt(file.Get(), 0, back), NO_ERROR);
        EXPECT_EQ(back, data);
        // A long-path file name is a file, not a device.
        UniqueHandle same(::CreateFileW((L"\\\\?\\" + path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_TRUE(same.IsValid());
    }
    EXPECT_EQ(::GetDriveTypeW(L"C:\\"), UINT(DRIVE_FIXED));
    EXPECT_TRUE(m_sim.Log().empty());

    EXPECT_EQ(::GetDriveTypeW(L"E:\\"), UINT(DRIVE_REMOVABLE));
    EXPECT_EQ(m_sim.Log(), std::vector<std::string>{"GetDriveTypeW E:\\"});
}

TEST_F(SystemTest, ObservedCallsAreLogged) {
    const UINT previous = ::SetErrorMode(SEM_FAILCRITICALERRORS);
    ::SetErrorMode(previous);
    ::SHChangeNotify(SHCNE_DRIVEADD, SHCNF_PATHW, L"E:\\", nullptr);
    ::SHChangeNotify(SHCNE_MEDIAINSERTED, SHCNF_PATHA | SHCNF_FLUSH, "F:\\", nullptr);
    UniqueModule kernel(::LoadLibraryExW(L"kernel32.dll", nullptr, 0));
    EXPECT_TRUE(kernel);
    const std::vector<std::string> expected = {
        "SetErrorMode 0x1",
        "SetErrorMode " + Hex(previous),
        "SHChangeNotify 0x100 E:\\",
        "SHChangeNotify 0x20 F:\\",
        "LoadLibraryExW kernel32.dll flags=0x0",
    };
    EXPECT_EQ(m_sim.Log(), expected);
}

TEST_F(SystemTest, ProgramsAreNeverStarted) {
    m_sim.Load("fail CreateProcessW after 1");
    std::wstring commandLine = L"hh.exe C:\\Program Files\\Cardwell\\Cardwell.chm";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION started = {};
    ASSERT_TRUE(::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE,
                                 CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &started));
    // Handles a wait passes at once and that are no process; ids no program has.
    EXPECT_EQ(::WaitForSingleObject(started.hProcess, 0), DWORD(WAIT_OBJECT_0));
    DWORD code = 0;
    EXPECT_FALSE(::GetExitCodeProcess(started.hProcess, &code));
    EXPECT_NE(started.dwProcessId, started.dwThreadId);
    EXPECT_EQ(::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, started.dwProcessId), nullptr);
    EXPECT_TRUE(::CloseHandle(started.hThread));
    EXPECT_TRUE(::CloseHandle(started.hProcess));
    EXPECT_FALSE(::CreateProcessW(L"C:\\windows\\hh.exe", &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &started));
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    const std::vector<std::string> expected = {
        "CreateProcessW app=(none) inherit=0 flags=0x30 startup=0x1 show=5 "
        "command=hh.exe C:\\Program Files\\Cardwell\\Cardwell.chm",
        "CloseHandle thread",
        "CloseHandle process",
        "CreateProcessW app=C:\\windows\\hh.exe inherit=1 flags=0x0 startup=0x1 show=5 "
        "command=hh.exe C:\\Program Files\\Cardwell\\Cardwell.chm -> fail",
    };
    EXPECT_EQ(m_sim.Log(), expected);
}

TEST_F(SystemTest, ExecutionStatesAreKeptPerThread) {
    const std::pair<EXECUTION_STATE, EXECUTION_STATE> calls[] = {
        {ES_CONTINUOUS | ES_SYSTEM_REQUIRED, ES_CONTINUOUS}, // a thread that never asked
        {ES_DISPLAY_REQUIRED, ES_CONTINUOUS | ES_SYSTEM_REQUIRED},
        {ES_CONTINUOUS, ES_CONTINUOUS | ES_SYSTEM_REQUIRED}, // without ES_CONTINUOUS nothing was kept
        {ES_CONTINUOUS, ES_CONTINUOUS},
    };
    for (const auto& [flags, previous] : calls)
        EXPECT_EQ(::SetThreadExecutionState(flags), previous) << Hex(flags);
    // Another thread has a state of its own; the threads are the program's own, so number 0.
    std::thread([] { EXPECT_EQ(::SetThreadExecutionState(ES_CONTINUOUS), EXECUTION_STATE(ES_CONTINUOUS)); }).join();
    const std::vector<std::string> expected = {
        "SetThreadExecutionState 0x80000001 thread=0", "SetThreadExecutionState 0x2 thread=0",
        "SetThreadExecutionState 0x80000000 thread=0", "SetThreadExecutionState 0x80000000 thread=0",
        "SetThreadExecutionState 0x80000000 thread=0",
    };
    EXPECT_EQ(m_sim.Log(), expected);
}

TEST_F(SystemTest, HandlesFromAnEarlierScenarioOnlyClose) {
    m_sim.Load("disk 1 sectors 100\ndrive E disk 1");
    UniqueHandle volume = Open(L"\\\\.\\E:");
    ASSERT_TRUE(volume.IsValid());
    m_sim.Load("disk 1 sectors 100\ndrive E disk 1");
    EXPECT_EQ(Control(volume.Get(), FSCTL_LOCK_VOLUME), DWORD(ERROR_INVALID_HANDLE));
    std::vector<std::uint8_t> sector(512);
    EXPECT_EQ(ReadAt(volume.Get(), 0, sector), DWORD(ERROR_INVALID_HANDLE));
    volume.Reset();
    const std::vector<std::string> expected = {"DeviceIoControl volume:E FSCTL_LOCK_VOLUME -> fail",
                                               "SetFilePointer volume:E offset=0 -> fail", "CloseHandle volume:E"};
    EXPECT_EQ(m_sim.Log(), expected);
}

} // namespace
