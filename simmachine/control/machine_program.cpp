#include "machine_program.h"

#include <stdexcept>

#include "child_environment.h"
#include "sim_api.h"

namespace {

// How long each step of the start may take: the load of the stand-in, the
// channel's first answer.
constexpr DWORD kStartLimitMs = 60000;
// How often a wait for the channel or a window looks again.
constexpr DWORD kPollMs = 10;

std::runtime_error Failure(const std::string& what, DWORD error) {
    return std::runtime_error(what + ", error " + std::to_string(error));
}

std::wstring FolderOf(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// Ends a program that never got going, and leaves it ended.
void Abandon(HANDLE process) {
    if (::TerminateProcess(process, ERROR_PROCESS_ABORTED))
        ::WaitForSingleObject(process, kStartLimitMs);
}

// Runs LoadLibraryW on the stand-in's path in the program, on a thread of
// its own, and waits for it; the library in the program, or null.
DWORD LoadIntoProgram(HANDLE process, const std::wstring& library, DWORD& error) {
    const SIZE_T bytes = (library.size() + 1) * sizeof(wchar_t);
    void* remote = ::VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!remote) {
        error = ::GetLastError();
        return 0;
    }
    DWORD module = 0;
    // Wine and Windows map kernel32 at one address in every process of a session.
    const auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
    error = NO_ERROR;
    if (!load || !::WriteProcessMemory(process, remote, library.c_str(), bytes, nullptr)) {
        error = ::GetLastError();
    } else {
        const UniqueHandle thread(::CreateRemoteThread(process, nullptr, 0, load, remote, 0, nullptr));
        if (!thread.IsValid())
            error = ::GetLastError();
        else if (::WaitForSingleObject(thread.Get(), kStartLimitMs) != WAIT_OBJECT_0)
            error = WAIT_TIMEOUT;
        else if (!::GetExitCodeThread(thread.Get(), &module))
            error = ::GetLastError();
    }
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return module;
}

// The channel answers once its thread in the program runs.
bool AwaitChannel(const RunningMachine& machine, HANDLE process) {
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < kStartLimitMs && ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        try {
            machine.Send("");
            return true;
        } catch (const std::runtime_error&) {
            ::Sleep(kPollMs);
        }
    }
    return false;
}

struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD process = 0;
    wchar_t name[64];
    if (::GetWindowThreadProcessId(window, &process) && process == search->processId &&
        ::GetClassNameW(window, name, 64) && std::wstring(name) == search->className) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

MachineProgram::MachineProgram(const std::wstring& program, const std::wstring& arguments,
                               const std::wstring& scenario, const std::wstring& machineLibrary)
    : m_machine(0) {
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    std::wstring environment = ChildEnvironment({{kScenarioVariable, scenario}, {kControlVariable, L"1"}});
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!::CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                          CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, &environment[0], nullptr, &startup,
                          &started))
        throw Failure("the program cannot be started", ::GetLastError());
    m_process.Reset(started.hProcess);
    const UniqueHandle thread(started.hThread);
    m_processId = started.dwProcessId;
    m_machine = RunningMachine(m_processId);

    DWORD error = NO_ERROR;
    const std::wstring library = machineLibrary.empty() ? FolderOf(program) + kHubLibraryName : machineLibrary;
    if (!LoadIntoProgram(m_process.Get(), library, error)) {
        Abandon(m_process.Get());
        if (error == NO_ERROR)
            throw std::runtime_error("the machine's library refused to load into the program; it says why on "
                                     "standard error");
        throw Failure("the machine's library cannot be loaded into the program", error);
    }
    if (!AwaitChannel(m_machine, m_process.Get())) {
        Abandon(m_process.Get());
        throw std::runtime_error("the program's control channel did not answer");
    }
    if (::ResumeThread(thread.Get()) == static_cast<DWORD>(-1)) {
        error = ::GetLastError();
        Abandon(m_process.Get());
        throw Failure("the program cannot be resumed", error);
    }
}

MachineProgram::~MachineProgram() {
    if (::WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT)
        Abandon(m_process.Get());
}

bool MachineProgram::WaitForExit(DWORD timeoutMs, DWORD& exitCode) const {
    return ::WaitForSingleObject(m_process.Get(), timeoutMs) == WAIT_OBJECT_0 &&
           ::GetExitCodeProcess(m_process.Get(), &exitCode) != FALSE;
}

HWND MachineProgram::WaitForWindow(const wchar_t* className, DWORD timeoutMs) const {
    const DWORD start = ::GetTickCount();
    for (;;) {
        WindowSearch search = {m_processId, className, nullptr};
        // FALSE means found as well as failed: the window tells which.
        ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found || ::GetTickCount() - start >= timeoutMs)
            return search.found;
        ::Sleep(kPollMs);
    }
}
