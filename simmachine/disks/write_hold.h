#pragma once

#include <windows.h>

#include <cstdint>

#include "scenario.h"
#include "unique_handle.h"

// One disk's writes held for a test: the first write after a number of them
// waits until the test releases it, or until the limit passes, once. The
// machine is not held while a write waits, so that the test can still reach it.
class WriteHold {
public:
    // Throws std::bad_alloc when the system has no event to give.
    explicit WriteHold(const WriteHoldRule& rule);

    const WriteHoldRule& Rule() const { return m_rule; }

    // With the machine held: true when a write coming after `writesDone`
    // writes is the one to wait; it then counts as held.
    bool Catches(std::uint32_t writesDone);
    // Without the machine held: waits for the release; false when the limit passed first.
    bool AwaitRelease() const;
    // True once a write waits here, or has waited; false when the time passed first.
    bool AwaitHeld(DWORD timeoutMs) const;
    // Lets the held write go on, or the next one pass if none waits yet; false
    // when the system refused.
    bool Release();

private:
    WriteHoldRule m_rule;
    UniqueHandle m_held;
    UniqueHandle m_released;
    bool m_bCaught = false;
};
