#include "import_patch.h"

#include <cstring>

#include "text.h"

namespace {

// Writes one pointer into a slot of the (normally read-only) import address table.
bool WriteSlot(void** slot, void* value) {
    DWORD oldProtection = 0;
    if (!::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &oldProtection))
        return false;
    *slot = value;
    DWORD unused = 0;
    ::VirtualProtect(slot, sizeof *slot, oldProtection, &unused);
    return true;
}

const IMAGE_IMPORT_DESCRIPTOR* FirstImport(const BYTE* base) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return nullptr;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE)
        return nullptr;
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return nullptr;
    return reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
}

const ImportReplacement* FindReplacement(const std::vector<ImportReplacement>& replacements, const char* dll,
                                         const char* function) {
    for (const ImportReplacement& r : replacements)
        if (EqualsNoCase(dll, r.dll) && std::strcmp(function, r.function) == 0)
            return &r;
    return nullptr;
}

} // namespace

ImportPatch::ImportPatch(HMODULE module, const std::vector<ImportReplacement>& replacements) : m_module(module) {
    BYTE* base = reinterpret_cast<BYTE*>(module);
    const IMAGE_IMPORT_DESCRIPTOR* import = base ? FirstImport(base) : nullptr;
    for (; import && import->Name != 0; ++import) {
        // Without the name table the slots cannot be told apart.
        if (import->OriginalFirstThunk == 0)
            continue;
        const char* dll = reinterpret_cast<const char*>(base + import->Name);
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            const ImportReplacement* r =
                FindReplacement(replacements, dll, reinterpret_cast<const char*>(byName->Name));
            void** address = reinterpret_cast<void**>(&slots->u1.Function);
            void* original = *address;
            if (r && WriteSlot(address, r->replacement))
                m_slots.push_back({address, original});
        }
    }
}

ImportPatch::~ImportPatch() {
    for (const Slot& slot : m_slots)
        WriteSlot(slot.address, slot.original);
}
