#pragma once

#include <windows.h>

// A critical section for the life of the object, and a hold on it for a scope.
class CriticalSection {
public:
    CriticalSection() { ::InitializeCriticalSection(&m_section); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    ~CriticalSection() { ::DeleteCriticalSection(&m_section); }

    class Hold {
    public:
        explicit Hold(CriticalSection& section) : m_section(section.m_section) { ::EnterCriticalSection(&m_section); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { ::LeaveCriticalSection(&m_section); }

    private:
        CRITICAL_SECTION& m_section;
    };

private:
    CRITICAL_SECTION m_section;
};
