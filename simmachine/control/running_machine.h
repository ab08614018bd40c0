#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "device_broadcast.h"

// A test's end of the control channel of a program that runs with the
// simulated machine (control_protocol.h), found by the program's process id.
// The program must run with CARDWELL_SIM_CONTROL set; MachineProgram starts
// it so. Every call throws std::runtime_error with the machine's reason when
// it refuses, or when the program cannot be reached (it has ended, say).
// The channel answers one request at a time: a wait holds the others back.
class RunningMachine {
public:
    explicit RunningMachine(DWORD processId) : m_processId(processId) {}

    DWORD ProcessId() const { return m_processId; }

    // Scenario statements, one a line, applied all together (scenario_parser.h),
    // or a request of the channel: the reply's body.
    std::string Send(const std::string& request) const;

    // WM_DEVICECHANGE with DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE and a
    // DEV_BROADCAST_VOLUME for the drive letters, sent inside the program to
    // each of its top-level windows in turn: each window's answer.
    std::vector<WindowAnswer> BroadcastArrival(const std::string& letters) const;
    std::vector<WindowAnswer> BroadcastRemoval(const std::string& letters) const;
    // The same with a DEV_BROADCAST_PORT for a port such as "COM3".
    std::vector<WindowAnswer> BroadcastPortArrival(const std::string& port) const;

    // True once a write to the disk is held (scenario: disk N hold-after-writes W);
    // false when the time passed first.
    bool WaitUntilHeld(unsigned disk, DWORD timeoutMs) const;
    // Lets the held write go on; before it comes, lets it pass.
    void Release(unsigned disk) const;
    // The call log so far, a line a call.
    std::vector<std::string> Log() const;

private:
    std::vector<WindowAnswer> Broadcast(const std::string& request) const;

    DWORD m_processId;
};
