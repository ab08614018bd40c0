#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

// A function a module imports by name, and what to call instead.
struct ImportReplacement {
    const char* dll; // matched without case
    const char* function;
    void* replacement;
};

// Points a loaded module's import slots at replacements and puts the original
// addresses back when destroyed. Calls the module makes through
// GetProcAddress are not seen.
class ImportPatch {
public:
    ImportPatch(HMODULE module, const std::vector<ImportReplacement>& replacements);
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;
    ~ImportPatch();

    HMODULE Module() const { return m_module; }
    std::size_t PatchedSlots() const { return m_slots.size(); }

private:
    struct Slot {
        void** address;
        void* original;
    };

    HMODULE m_module;
    std::vector<Slot> m_slots;
};
