#include "stop_signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void NoteStopSignal(int signal) {
    g_stopSignal = signal;
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM};

} // namespace

void CatchStopSignals() {
    for (const int signal : kStopSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = NoteStopSignal;
        // A write under way completes; the run stops before the next one.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

int StopSignal() {
    return g_stopSignal;
}
