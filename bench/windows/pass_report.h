#pragma once

#include <windows.h>
#include <psapi.h>

#include <cstdio>

// What a pass of tools/run-bench prints: its time, and the peak working set
// of the process that formatted, which is what the system's peak resident
// memory of that process is under Wine.
inline bool PrintPass(double seconds, HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(process, &counters, sizeof counters)) {
        std::fprintf(stderr, "no memory counters: error %lu\n", ::GetLastError());
        return false;
    }
    std::printf("seconds=%.6f peak_bytes=%lu\n", seconds, static_cast<unsigned long>(counters.PeakWorkingSetSize));
    return true;
}

// Seconds on the performance counter.
inline double Now() {
    LARGE_INTEGER count, frequency;
    ::QueryPerformanceCounter(&count);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}
