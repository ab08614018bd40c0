#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "call_log.h"
#include "device_tree.h"
#include "fault_plan.h"
#include "handle_table.h"
#include "hub_script.h"
#include "import_patch.h"
#include "scenario.h"
#include "sim_disk.h"
#include "thread_registry.h"

// The simulated machine: the loaded scenario, its disks and devices, the call
// log, and the import patches that route a program's calls here. One per
// process, inside the library that holds it: the test stand-in CARDHUB.DLL,
// or SIMMACHINE.DLL, the machine alone.
class Machine {
public:
    // Timed, so that the end of the process never waits for good on a thread
    // that the exit ended while it held the machine.
    std::timed_mutex& Mutex() { return m_mutex; }

    // Everything below expects the mutex held.

    // Replaces the scenario and all built from it, and clears the log and the
    // allocation count. 0, or the first bad line; the machine is then unchanged.
    int Load(const std::string& text);
    // Changes the running machine by scenario statements: new disks and
    // drives, new answers, switches, failure rules (counted from now), holds.
    // Disks, handles and the log stay. 0, or the first bad line; nothing is
    // changed then.
    int Apply(const std::string& text);

    const Scenario& Script() const { return m_scenario; }
    const DriveDescription* Drive(wchar_t letter) const;
    SimDisk* Disk(unsigned number);
    // The disk in a drive; null for an unknown drive.
    SimDisk* DiskOf(wchar_t letter);
    // True when another program holds a drive on the disk.
    bool IsDiskHeld(unsigned disk) const;
    // The "{GUID}" of a drive's volume name: the scenario's, or one of the drive's own.
    std::wstring VolumeGuid(wchar_t letter) const;
    // The drive whose volume name has that GUID (in any case), or 0.
    wchar_t DriveOfVolume(std::wstring_view guid) const;
    std::uint8_t BiosUnit(wchar_t letter) const;
    // The drive with that BIOS unit in the 9x drive map, or 0.
    wchar_t DriveOfBiosUnit(std::uint8_t unit) const;

    CallLog& Log() { return m_log; }
    FaultPlan& Faults() { return m_faults; }
    DeviceTable& Handles() { return m_handles; }
    ObjectTable& Objects() { return m_objects; }
    DeviceSetTable& DeviceSets() { return m_sets; }
    // Device handles, objects and device information sets given out and not yet closed.
    std::size_t OpenHandles() const { return m_handles.Count() + m_objects.Count() + m_sets.Count(); }
    // The device tree of the scenario's attached drives.
    const DeviceTree& Tree() const { return m_tree; }
    // Closes a handle the machine gave out and names it as the log does;
    // false when it is none of the machine's.
    bool CloseOwnHandle(HANDLE handle, std::string& name);
    HubScript& Hub() { return m_hub; }
    ThreadRegistry& Threads() { return m_threads; }
    // Numbers from 1 the programs the machine pretended to start.
    unsigned NextProgramNumber() { return ++m_programs; }
    // Blocks VirtualAlloc served and not yet released.
    std::set<void*>& Allocations() { return m_allocations; }
    // SIDs AllocateAndInitializeSid made and FreeSid has not freed.
    std::set<PSID>& Sids() { return m_sids; }

    // The library the machine lives in, which it never patches.
    void SetOwnModule(HMODULE module) { m_ownModule = module; }
    HMODULE OwnModule() const { return m_ownModule; }
    // The device manager library the program uses, whose lookups and release
    // the log shows: the stand-in itself, or the one the program loaded.
    void SetHubModule(HMODULE module) { m_hubModule = module; }
    HMODULE HubModule() const { return m_hubModule; }
    // In a whole program: a device manager library the program loads later
    // gets the machine too (see AdoptHub in library_calls.cpp).
    void FollowHubLoads() { m_followHubLoads = true; }
    bool FollowsHubLoads() const { return m_followHubLoads; }

    // Routes a module's imports to the machine, those of a whole program or
    // of a test program; again for the same module does nothing. NO_ERROR, or
    // why not (the machine cannot patch its own library).
    DWORD Install(HMODULE module, bool wholeProgram);
    void Uninstall() { m_patches.clear(); }
    // Puts one module's imports back, before it is unloaded.
    void Uninstall(HMODULE module);

    // Puts image-file disks' writes on disk; NO_ERROR or the first error.
    DWORD FlushDisks();

private:
    std::timed_mutex m_mutex;
    Scenario m_scenario;
    std::map<unsigned, std::unique_ptr<SimDisk>> m_disks;
    FaultPlan m_faults;
    HubScript m_hub;
    CallLog m_log;
    DeviceTable m_handles;
    ObjectTable m_objects;
    DeviceSetTable m_sets;
    DeviceTree m_tree;
    ThreadRegistry m_threads;
    unsigned m_programs = 0;
    std::set<void*> m_allocations;
    std::set<PSID> m_sids;
    HMODULE m_ownModule = nullptr;
    HMODULE m_hubModule = nullptr;
    bool m_followHubLoads = false;
    std::vector<std::unique_ptr<ImportPatch>> m_patches;
};

Machine& TheMachine();

// Runs one call with the machine held. Anything thrown (out of memory) makes
// it answer `onFailure`.
template <typename Result, typename Body>
Result WithMachine(Result onFailure, Body body) {
    try {
        Machine& machine = TheMachine();
        std::lock_guard<std::timed_mutex> hold(machine.Mutex());
        return body(machine);
    } catch (...) {
        return onFailure;
    }
}

// Logs one call with the machine held.
inline void Record(const std::string& line, bool succeeded = true) {
    WithMachine(false, [&](Machine& machine) {
        machine.Log().Add(line, succeeded);
        return true;
    });
}

// True when the handle is a device the machine gave out. Asked before a call
// that passes through, so that the real call runs without the machine held.
inline bool OwnsHandle(HANDLE handle) {
    return WithMachine(false, [&](Machine& machine) { return machine.Handles().Find(handle) != nullptr; });
}

// The same for an object the machine stands in for.
inline bool OwnsObject(HANDLE handle) {
    return WithMachine(false, [&](Machine& machine) { return machine.Objects().Find(handle) != nullptr; });
}

// The same for a Win32 call: the body sets the error the caller will read,
// which is set once the machine is released.
template <typename Result, typename Body>
Result Serve(Result onFailure, Body body) {
    DWORD error = ERROR_NOT_ENOUGH_MEMORY;
    const Result result = WithMachine(onFailure, [&](Machine& machine) {
        error = NO_ERROR;
        return body(machine, error);
    });
    ::SetLastError(error);
    return result;
}

// Before a write reaches a disk: while a test holds the disk's writes, waits
// for its release without the machine held, and logs both ends of the wait.
// `diskOf` names the disk the write is for, if any.
void PassWriteHold(const std::function<std::optional<unsigned>(Machine&)>& diskOf);
