#include "write_hold.h"

#include <new>

namespace {

UniqueHandle ManualEvent() {
    UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event.IsValid())
        throw std::bad_alloc();
    return event;
}

} // namespace

WriteHold::WriteHold(const WriteHoldRule& rule) : m_rule(rule), m_held(ManualEvent()), m_released(ManualEvent()) {}

bool WriteHold::Catches(std::uint32_t writesDone) {
    if (m_bCaught || writesDone < m_rule.after || ::WaitForSingleObject(m_released.Get(), 0) == WAIT_OBJECT_0)
        return false;
    // A hold that no test can see is no hold.
    if (!::SetEvent(m_held.Get()))
        return false;
    m_bCaught = true;
    return true;
}

bool WriteHold::AwaitRelease() const {
    return ::WaitForSingleObject(m_released.Get(), m_rule.limitMs) == WAIT_OBJECT_0;
}

bool WriteHold::AwaitHeld(DWORD timeoutMs) const {
    return ::WaitForSingleObject(m_held.Get(), timeoutMs) == WAIT_OBJECT_0;
}

bool WriteHold::Release() {
    return ::SetEvent(m_released.Get()) != FALSE;
}
