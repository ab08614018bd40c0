#include "thread_registry.h"

unsigned ThreadRegistry::Add(DWORD threadId) {
    const unsigned number = static_cast<unsigned>(m_numbers.size()) + 1;
    m_numbers[threadId] = number;
    return number;
}

unsigned ThreadRegistry::NumberOf(DWORD threadId) const {
    const auto found = m_numbers.find(threadId);
    return found == m_numbers.end() ? 0 : found->second;
}

EXECUTION_STATE ThreadRegistry::SetState(DWORD threadId, EXECUTION_STATE flags) {
    // A thread that never asked has only the continuous bit, as the system answers.
    const auto found = m_states.emplace(threadId, ES_CONTINUOUS).first;
    const EXECUTION_STATE previous = found->second;
    if (flags & ES_CONTINUOUS)
        found->second = flags;
    return previous;
}
