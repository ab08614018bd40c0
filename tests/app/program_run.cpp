#include "program_run.h"

#include <cwchar>

#include "sim_api.h"
#include "unique_handle.h"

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

DWORD RunProgram(const std::wstring& program, const std::wstring& arguments, const std::wstring& scenario,
                 DWORD timeoutMs) {
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    std::wstring environment = ChildEnvironment(scenario);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!::CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                          &environment[0], nullptr, &startup, &started))
        return kProgramDidNotRun;
    const UniqueHandle process(started.hProcess), thread(started.hThread);

    const DWORD start = ::GetTickCount();
    DWORD wait = WAIT_TIMEOUT;
    for (DWORD elapsed = 0; elapsed < timeoutMs; elapsed = ::GetTickCount() - start) {
        wait = ::MsgWaitForMultipleObjects(1, &started.hProcess, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
        if (wait != WAIT_OBJECT_0 + 1)
            break;
        HandlePendingMessages();
    }
    DWORD code = kProgramDidNotRun;
    if (wait == WAIT_OBJECT_0 && ::GetExitCodeProcess(started.hProcess, &code))
        return code;
    ::TerminateProcess(started.hProcess, kProgramDidNotRun);
    ::WaitForSingleObject(started.hProcess, INFINITE);
    return kProgramDidNotRun;
}
