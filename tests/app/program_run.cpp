#include "program_run.h"

#include <cwchar>

#include "sim_api.h"

namespace {

// The environment strings of this process, freed with it.
class EnvironmentStrings {
public:
    EnvironmentStrings() : m_strings(::GetEnvironmentStringsW()) {}
    EnvironmentStrings(const EnvironmentStrings&) = delete;
    EnvironmentStrings& operator=(const EnvironmentStrings&) = delete;
    ~EnvironmentStrings() {
        if (m_strings)
            ::FreeEnvironmentStringsW(m_strings);
    }
    const wchar_t* Get() const { return m_strings; }

private:
    wchar_t* m_strings;
};

// This process's environment block with the scenario variable set to the
// scenario, or left out when there is none: no inherited value leaks in.
std::wstring ChildEnvironment(const std::wstring& scenario) {
    const std::size_t nameLength = std::wcslen(kScenarioVariable);
    std::wstring block;
    const EnvironmentStrings strings;
    for (const wchar_t* entry = strings.Get(); entry && *entry; entry += std::wcslen(entry) + 1) {
        if (_wcsnicmp(entry, kScenarioVariable, nameLength) == 0 && entry[nameLength] == L'=')
            continue;
        block.append(entry).push_back(L'\0');
    }
    if (!scenario.empty())
        block.append(kScenarioVariable).append(L"=").append(scenario).push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

} // namespace

void HandlePendingMessages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

std::wstring OwnFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    std::wstring folder(path, length);
    folder.erase(folder.find_last_of(L'\\') + 1);
    return folder;
}

namespace {

// Loads the stand-in into a program that has not run yet: a thread of its own
// calls LoadLibraryW in it, and the program's loader is ready by then.
bool LoadHubInto(HANDLE process) {
    const std::wstring hub = OwnFolder() + kHubLibraryName;
    const SIZE_T bytes = (hub.size() + 1) * sizeof(wchar_t);
    void* remote = ::VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
    if (!remote || !::WriteProcessMemory(process, remote, hub.c_str(), bytes, nullptr))
        return false;
    // kernel32 lies at the same address in every process.
    const auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW"));
    const UniqueHandle loader(::CreateRemoteThread(process, nullptr, 0, load, remote, 0, nullptr));
    DWORD module = 0;
    const bool loaded = loader.IsValid() && ::WaitForSingleObject(loader.Get(), 60000) == WAIT_OBJECT_0 &&
                        ::GetExitCodeThread(loader.Get(), &module) && module != 0;
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return loaded;
}

} // namespace

RunningProgram::RunningProgram(const std::wstring& program, const std::wstring& arguments,
                               const std::wstring& scenario, bool machineFromStart) {
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    std::wstring environment = ChildEnvironment(scenario);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    const DWORD flags = CREATE_UNICODE_ENVIRONMENT | (machineFromStart ? CREATE_SUSPENDED : 0);
    if (!::CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, flags, &environment[0], nullptr,
                          &startup, &started))
        return;
    m_process.Reset(started.hProcess);
    const UniqueHandle thread(started.hThread);
    m_dwProcessId = started.dwProcessId;
    if (machineFromStart && (!LoadHubInto(started.hProcess) || ::ResumeThread(started.hThread) == DWORD(-1))) {
        ::TerminateProcess(started.hProcess, kProgramDidNotRun);
        ::WaitForSingleObject(started.hProcess, INFINITE);
        m_process.Reset();
    }
}

RunningProgram::~RunningProgram() {
    if (m_process.IsValid() && ::WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(m_process.Get(), kProgramDidNotRun);
        ::WaitForSingleObject(m_process.Get(), INFINITE);
    }
}

DWORD RunningProgram::Wait(DWORD timeoutMs) {
    if (!m_process.IsValid())
        return kProgramDidNotRun;
    const HANDLE process = m_process.Get();
    const DWORD start = ::GetTickCount();
    DWORD wait = WAIT_TIMEOUT;
    for (DWORD elapsed = 0; elapsed < timeoutMs; elapsed = ::GetTickCount() - start) {
        wait = ::MsgWaitForMultipleObjects(1, &process, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
        if (wait != WAIT_OBJECT_0 + 1)
            break;
        HandlePendingMessages();
    }
    DWORD code = kProgramDidNotRun;
    if (wait == WAIT_OBJECT_0 && ::GetExitCodeProcess(process, &code))
        return code;
    ::TerminateProcess(process, kProgramDidNotRun);
    ::WaitForSingleObject(process, INFINITE);
    return kProgramDidNotRun;
}

DWORD RunProgram(const std::wstring& program, const std::wstring& arguments, const std::wstring& scenario,
                 DWORD timeoutMs) {
    return RunningProgram(program, arguments, scenario).Wait(timeoutMs);
}
