#pragma once

#include <windows.h>

// Owns one loaded library.
class UniqueModule {
public:
    UniqueModule() = default;
    explicit UniqueModule(HMODULE module) : m_module(module) {}
    UniqueModule(const UniqueModule&) = delete;
    UniqueModule& operator=(const UniqueModule&) = delete;
    ~UniqueModule() { Reset(); }

    HMODULE Get() const { return m_module; }
    explicit operator bool() const { return m_module != nullptr; }
    // Gives the library up without unloading it.
    HMODULE Release() {
        HMODULE module = m_module;
        m_module = nullptr;
        return module;
    }
    void Reset(HMODULE module = nullptr) {
        if (m_module)
            ::FreeLibrary(m_module);
        m_module = module;
    }

private:
    HMODULE m_module = nullptr;
};
