#include "process_mode.h"

#include <chrono>
#include <mutex>
#include <string>

#include "control_server.h"
#include "file_io.h"
#include "host_path.h"
#include "machine.h"
#include "sim_api.h"

namespace {

bool g_bProcessMode = false;

// How long the exit waits for a thread that holds the machine: the exit may
// have ended that thread, and then it never lets go.
constexpr DWORD kExitWaitMs = 5000;

void Complain(const std::string& message) {
    const std::string line = "simulated machine: " + message + "\n";
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (error && error != INVALID_HANDLE_VALUE)
        WriteExactly(error, line.data(), static_cast<DWORD>(line.size()));
    ::OutputDebugStringA(line.c_str());
}

// True when there is nothing to do or it is done.
bool StartProcessMode(HMODULE library) {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(kScenarioVariable, path, MAX_PATH);
    if (length == 0)
        return true;
    std::string text;
    if (length >= MAX_PATH || !ReadWholeFile(HostPath(path), text)) {
        Complain("cannot read the scenario file");
        return false;
    }
    const int badLine = WithMachine(-1, [&](Machine& machine) {
        const int line = machine.Load(text);
        if (line == 0) {
            machine.Install(::GetModuleHandleW(nullptr), true);
            machine.FollowHubLoads();
        }
        return line;
    });
    if (badLine != 0) {
        Complain("scenario line " + std::to_string(badLine) + " not understood");
        return false;
    }
    if (::GetEnvironmentVariableW(kControlVariable, nullptr, 0) != 0 && !StartControlServer()) {
        Complain("cannot open the control channel");
        return false;
    }
    // The program's imports lead here until it exits, whenever it frees the library.
    HMODULE pinned = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                         reinterpret_cast<LPCWSTR>(library), &pinned);
    g_bProcessMode = true;
    return true;
}

void FinishProcessMode() {
    if (!g_bProcessMode)
        return;
    Machine& machine = TheMachine();
    std::unique_lock<std::timed_mutex> hold(machine.Mutex(), std::defer_lock);
    if (!hold.try_lock_for(std::chrono::milliseconds(kExitWaitMs))) {
        Complain("the machine was still held at exit: no log written");
        return;
    }
    try {
        const std::wstring& logPath = machine.Script().logPath;
        if (!logPath.empty()) {
            const UniqueHandle file = CreatePlainFile(logPath);
            const std::string text = machine.Log().Text();
            if (!file.IsValid() || WriteExactly(file.Get(), text.data(), static_cast<DWORD>(text.size())) != NO_ERROR)
                Complain("cannot write the log");
        }
        if (machine.FlushDisks() != NO_ERROR)
            Complain("cannot flush an image file");
    } catch (...) {
        Complain("out of memory at exit: no log written");
    }
}

} // namespace

BOOL MachineLibraryMain(HMODULE library, DWORD reason, bool isHub) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        WithMachine(false, [&](Machine& machine) {
            machine.SetOwnModule(library);
            if (isHub)
                machine.SetHubModule(library);
            return true;
        });
        return StartProcessMode(library) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        FinishProcessMode();
        // No import may lead into a library that is going away.
        WithMachine(false, [](Machine& machine) {
            machine.Uninstall();
            return true;
        });
        break;
    default:
        break;
    }
    return TRUE;
}
