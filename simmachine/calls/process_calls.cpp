// CreateProcessW and ShellExecuteW: the programs the program under test would start, such as the help viewer.
#include <windows.h>
#include <shellapi.h>

#include "machine.h"
#include "replacements.h"
#include "text.h"

namespace {

// The ids of programs that only seem to start: far above the ones Wine gives.
constexpr DWORD kPretendedIdBase = 0x7FFF0000;
// What ShellExecuteW answers for a start it pretends: anything above 32 is success.
constexpr INT_PTR kPretendedShellResult = 42;

std::string TextOrNone(LPCWSTR text) {
    return text ? Narrow(text) : std::string("(none)");
}

std::string ProcessLine(LPCWSTR application, LPCWSTR commandLine, BOOL inherit, DWORD flags,
                        const STARTUPINFOW* startup) {
    // The command line comes last: it has blanks of its own.
    return "CreateProcessW app=" + TextOrNone(application) +
           " inherit=" + (inherit ? "1" : "0") + " flags=" + Hex(flags) +
           " startup=" + (startup ? Hex(startup->dwFlags) : std::string("(none)")) +
           " show=" + (startup ? std::to_string(startup->wShowWindow) : std::string("(none)")) +
           " command=" + Narrow(commandLine);
}

// A program that seems to start: handles that CloseHandle takes and a wait
// passes at once, and ids that no real program has.
DWORD Pretend(Machine& machine, const STARTUPINFOW* startup, LPPROCESS_INFORMATION information) {
    if (!startup || !information)
        return ERROR_NOACCESS;
    ObjectTable& objects = machine.Objects();
    const HANDLE process = objects.Open({SystemObject::kProcess});
    const HANDLE thread = process ? objects.Open({SystemObject::kThread}) : nullptr;
    if (!thread) {
        if (process)
            objects.Close(process);
        return ERROR_NO_SYSTEM_RESOURCES;
    }
    const DWORD number = machine.NextProgramNumber();
    information->hProcess = process;
    information->hThread = thread;
    information->dwProcessId = kPretendedIdBase + 8 * number;
    information->dwThreadId = kPretendedIdBase + 8 * number + 4;
    return NO_ERROR;
}

} // namespace

// No program is ever started: the machine pretends, and logs what was asked.
BOOL WINAPI SimCreateProcessW(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                              LPSECURITY_ATTRIBUTES, BOOL inherit, DWORD flags, LPVOID, LPCWSTR,
                              LPSTARTUPINFOW startup, LPPROCESS_INFORMATION information) {
    return Serve(FALSE, [&](Machine& machine, DWORD& error) {
        if (machine.Faults().Fails(Request::kCreateProcess))
            error = ERROR_FILE_NOT_FOUND;
        else
            error = Pretend(machine, startup, information);
        machine.Log().Add(ProcessLine(application, commandLine, inherit, flags, startup), error == NO_ERROR);
        return error == NO_ERROR ? TRUE : FALSE;
    });
}

// The same for the shell's way of starting a program.
HINSTANCE WINAPI SimShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                  INT show) {
    return Serve(HINSTANCE(nullptr), [&](Machine& machine, DWORD& error) {
        const bool fails = machine.Faults().Fails(Request::kShellExecute);
        if (fails)
            error = ERROR_FILE_NOT_FOUND;
        // The parameters come last: they have blanks of their own.
        machine.Log().Add("ShellExecuteW owner=" + Hex(reinterpret_cast<ULONG_PTR>(owner)) + " verb=" +
                              TextOrNone(verb) + " file=" + TextOrNone(file) + " directory=" + TextOrNone(directory) +
                              " show=" + std::to_string(show) + " parameters=" + TextOrNone(parameters),
                          !fails);
        return reinterpret_cast<HINSTANCE>(fails ? INT_PTR(SE_ERR_FNF) : kPretendedShellResult);
    });
}
