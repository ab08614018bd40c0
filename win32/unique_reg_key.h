#pragma once

#include <windows.h>

// Owns one open registry key.
class UniqueRegKey {
public:
    UniqueRegKey() = default;
    UniqueRegKey(const UniqueRegKey&) = delete;
    UniqueRegKey& operator=(const UniqueRegKey&) = delete;
    ~UniqueRegKey() { Reset(); }

    HKEY Get() const { return m_key; }
    explicit operator bool() const { return m_key != nullptr; }
    // For the calls that open a key into an HKEY*; closes the one held first.
    HKEY* Receive() {
        Reset();
        return &m_key;
    }
    void Reset() {
        if (m_key)
            ::RegCloseKey(m_key);
        m_key = nullptr;
    }

private:
    HKEY m_key = nullptr;
};
