#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "unique_module.h"

// A library of DD functions as an outside program meets it: loaded by its
// full path, each function looked up by its name and called the cdecl way
// with 32-bit arguments.
class DDLibrary {
public:
    // Throws std::runtime_error with the system's error when the library does not load.
    explicit DDLibrary(const std::wstring& path);

    HMODULE Module() const { return m_module.Get(); }

    // The function's result; a test failure when the library lacks the name
    // or the function took its own arguments off the stack.
    std::int32_t Call(const char* name, const std::vector<std::uint32_t>& args) const;

private:
    UniqueModule m_module;
};

// A pointer as the 32-bit argument that carries it.
inline std::uint32_t Arg(const void* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}
