#pragma once

#include <windows.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "control_protocol.h"
#include "sim_api.h"
#include "unique_module.h"

// A test's hold on the simulated machine: loads the library that holds it
// from the test program's own folder (the stand-in CARDHUB.DLL unless told)
// and installs the machine into the test program until it is destroyed. One
// at a time per process. The compiler may keep an
// import's address in a register within one function, so a function that
// calls a system function both before and after the machine comes or goes
// may miss the change: construct it before the code under test runs.
class SimMachine {
public:
    // A library's imports routed to the machine while it lives.
    class Installation {
    public:
        Installation(SimUninstallModuleFn uninstall, HMODULE module) : m_uninstall(uninstall), m_module(module) {}
        Installation(const Installation&) = delete;
        Installation& operator=(const Installation&) = delete;
        ~Installation() { m_uninstall(m_module); }

    private:
        SimUninstallModuleFn m_uninstall;
        HMODULE m_module;
    };

    explicit SimMachine(const wchar_t* library = kHubLibraryName) {
        wchar_t own[MAX_PATH];
        const DWORD length = ::GetModuleFileNameW(nullptr, own, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            throw std::runtime_error("the test program's path is unknown");
        std::wstring path(own, length);
        path.erase(path.find_last_of(L'\\') + 1);
        m_library.Reset(::LoadLibraryW((path + library).c_str()));
        if (!m_library)
            throw std::runtime_error("the machine's library is not beside the test program");
        Resolve(m_load, "SimLoadScenario");
        Resolve(m_install, "SimInstall");
        Resolve(m_uninstall, "SimUninstall");
        Resolve(m_uninstallModule, "SimUninstallModule");
        Resolve(m_getLog, "SimGetLog");
        Resolve(m_clearLog, "SimClearLog");
        Resolve(m_readDisk, "SimReadDisk");
        Resolve(m_writeDisk, "SimWriteDisk");
        Resolve(m_saveDisk, "SimSaveDisk");
        Resolve(m_outstanding, "SimOutstandingAllocations");
        Resolve(m_openHandles, "SimOpenHandles");
        Resolve(m_control, "SimControl");
        Resolve(m_freeReply, "SimFreeReply");
        if (m_install(::GetModuleHandleW(nullptr)) != 0)
            throw std::runtime_error("the machine cannot be installed");
    }
    SimMachine(const SimMachine&) = delete;
    SimMachine& operator=(const SimMachine&) = delete;
    // The imports are restored before the library is freed.
    ~SimMachine() { m_uninstall(); }

    // Installs the machine into a library the test loaded (a DLL under test,
    // whose own imports reach the system), until the installation is
    // destroyed: free the library only after that. Throws std::runtime_error
    // when the machine refuses the module.
    Installation InstallInto(HMODULE module) {
        if (m_install(module) != 0)
            throw std::runtime_error("the machine cannot be installed into the library");
        return Installation(m_uninstallModule, module);
    }

    // Throws std::invalid_argument naming the first bad line.
    void Load(const std::string& scenario) {
        const int line = TryLoad(scenario);
        if (line == 0)
            return;
        std::istringstream lines(scenario);
        std::string text;
        for (int i = 0; i < line; ++i)
            std::getline(lines, text);
        throw std::invalid_argument("scenario line " + std::to_string(line) + " not understood: " + text);
    }
    // 0, or the number of the first bad line; the machine is unchanged then.
    int TryLoad(const std::string& scenario) { return m_load(scenario.c_str()); }

    std::vector<std::string> Log() const {
        std::string text(static_cast<std::size_t>(m_getLog(nullptr, 0)) + 1, '\0');
        text.resize(static_cast<std::size_t>(m_getLog(&text[0], static_cast<int>(text.size()))));
        return control::Lines(text);
    }
    // The log lines that start with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : Log())
            if (line.compare(0, prefix.size(), prefix) == 0)
                found.push_back(line);
        return found;
    }
    void ClearLog() { m_clearLog(); }

    // 0 or a Win32 error code.
    int ReadDisk(int disk, std::uint32_t first, std::uint32_t count, void* out) {
        return m_readDisk(disk, first, count, out);
    }
    int WriteDisk(int disk, std::uint32_t first, std::uint32_t count, const void* in) {
        return m_writeDisk(disk, first, count, in);
    }
    int SaveDisk(int disk, const std::string& path) { return m_saveDisk(disk, path.c_str()); }
    int OutstandingAllocations() { return m_outstanding(); }
    int OpenHandles() { return m_openHandles(); }

    // A request of the control channel (control_protocol.h) answered here, as
    // a running program's machine answers it: the reply's body. Throws
    // std::runtime_error with the machine's reason when it refuses.
    std::string Control(const std::string& request) {
        char* reply = m_control(request.c_str());
        if (!reply)
            throw std::runtime_error("the machine is out of memory");
        const std::string text(reply);
        m_freeReply(reply);
        std::string body;
        if (!control::SplitReply(text, body))
            throw std::runtime_error(body);
        return body;
    }

    // The library that holds the machine; the stand-in's DD functions are resolved here.
    HMODULE Library() const { return m_library.Get(); }

private:
    template <typename Fn>
    void Resolve(Fn& slot, const char* name) {
        slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(m_library.Get(), name)));
        if (!slot)
            throw std::runtime_error(std::string("the machine's library does not export ") + name);
    }

    UniqueModule m_library;
    SimLoadScenarioFn m_load = nullptr;
    SimInstallFn m_install = nullptr;
    SimUninstallFn m_uninstall = nullptr;
    SimUninstallModuleFn m_uninstallModule = nullptr;
    SimGetLogFn m_getLog = nullptr;
    SimClearLogFn m_clearLog = nullptr;
    SimReadDiskFn m_readDisk = nullptr;
    SimWriteDiskFn m_writeDisk = nullptr;
    SimSaveDiskFn m_saveDisk = nullptr;
    SimOutstandingAllocationsFn m_outstanding = nullptr;
    SimOpenHandlesFn m_openHandles = nullptr;
    SimControlFn m_control = nullptr;
    SimFreeReplyFn m_freeReply = nullptr;
};
