#include "program_run.h"

#include "child_environment.h"
#include "sim_api.h"
#include "unique_handle.h"

void HandlePendingMessages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

DWORD RunProgram(const std::wstring& program, const std::wstring& arguments, const std::wstring& scenario,
                 DWORD timeoutMs) {
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    // No scenario of this process's leaks in: without one the variable is left out.
    std::wstring environment = ChildEnvironment({{kScenarioVariable, scenario}});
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
