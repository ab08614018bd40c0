#include "hub_state.h"

namespace {

HMODULE g_module = nullptr;
// Made before the library's first export can run, gone after its last.
CriticalSection g_lock;
HubState g_state;

} // namespace

void SetHubModule(HMODULE module) {
    g_module = module;
}

HMODULE HubModule() {
    return g_module;
}

HubHold::HubHold() : m_hold(g_lock) {}

HubState& HubHold::State() {
    return g_state;
}
