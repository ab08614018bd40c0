// Built into every Windows test program: its exit waits until each thread it
// has started has finished starting. Wine 8 kills a 32-bit process with
// SIGSEGV when the process exits while one of its threads is still being set
// up, and GoogleTest starts a thread on its first thread-local access, often a
// millisecond before a short test program exits.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdlib>

#include "unique_handle.h"

namespace {

const DWORD kWaitLimitMs = 5000;
const int kMaxThreads = 256;

// Threads that have reached the loader's attach step, which comes after
// Wine's set-up of the thread; 0 marks a free entry.
SRWLOCK g_lock = SRWLOCK_INIT;
DWORD g_started[kMaxThreads];
bool g_overflow = false;

void Remember(DWORD thread) {
    AcquireSRWLockExclusive(&g_lock);
    DWORD* free = nullptr;
    for (DWORD& entry : g_started) {
        if (entry == 0) {
            free = &entry;
            break;
        }
    }
    if (free) {
        *free = thread;
    } else {
        g_overflow = true;
    }
    ReleaseSRWLockExclusive(&g_lock);
}

void Forget(DWORD thread) {
    AcquireSRWLockExclusive(&g_lock);
    for (DWORD& entry : g_started) {
        if (entry == thread) entry = 0;
    }
    ReleaseSRWLockExclusive(&g_lock);
}

bool HasStarted(DWORD thread) {
    AcquireSRWLockShared(&g_lock);
    bool started = g_overflow;  // too many to tell: do not wait
    for (DWORD entry : g_started) {
        if (entry == thread) started = true;
    }
    ReleaseSRWLockShared(&g_lock);
    return started;
}

void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_PROCESS_ATTACH || reason == DLL_THREAD_ATTACH) {
        Remember(GetCurrentThreadId());
    } else if (reason == DLL_THREAD_DETACH) {
        Forget(GetCurrentThreadId());
    }
}

bool ThreadsStarting() {
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot.IsValid()) return false;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    const DWORD process = GetCurrentProcessId();
    for (BOOL more = Thread32First(snapshot.Get(), &entry); more;
         more = Thread32Next(snapshot.Get(), &entry)) {
        if (entry.th32OwnerProcessID == process && !HasStarted(entry.th32ThreadID)) return true;
    }
    return false;
}

void WaitForStartingThreads() {
    const DWORD begin = GetTickCount();
    while (ThreadsStarting() && GetTickCount() - begin < kWaitLimitMs) Sleep(1);
}

const int g_registered = std::atexit(WaitForStartingThreads);

// The loader calls the callbacks in .CRT$XL* on every thread start and exit.
__attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK g_onThreadEvent =
    OnThreadEvent;

}  // namespace
