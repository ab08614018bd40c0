// Loading the device manager library: the loads, and the lookups in it.
#include <string_view>

#include "machine.h"
#include "replacements.h"
#include "sim_api.h"
#include "text.h"

namespace {

// Any path whose file name is the device manager library's, with or without ".DLL".
bool NamesHub(LPCWSTR path) {
    if (!path)
        return false;
    std::wstring_view name(path);
    const std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring_view::npos)
        name.remove_prefix(slash + 1);
    const std::wstring_view full(kHubLibraryName);
    return EqualsNoCase(name, full) || EqualsNoCase(name, full.substr(0, full.find(L'.')));
}

bool IsHub(HMODULE module) {
    return module && WithMachine(false, [&](Machine& machine) { return module == machine.HubModule(); });
}

// Runs a real loader call (the loader has its own lock, so never with the
// machine held) unless the scenario refuses it, and logs it.
template <typename Result, typename Call>
Result CallLoader(const std::string& line, DWORD refusal, Call call) {
    Result result = nullptr;
    DWORD error = refusal;
    if (refusal == NO_ERROR) {
        result = call();
        error = ::GetLastError();
    }
    Record(line, result != nullptr);
    ::SetLastError(error);
    return result;
}

// A device manager library that a whole program loads meets the machine as
// the program does, and stays loaded until the program ends, so that no patch
// outlives it. The stand-in is the machine's own library and needs none.
void AdoptHub(LPCWSTR path, HMODULE module) {
    if (!NamesHub(path))
        return;
    const bool adopted = WithMachine(false, [&](Machine& machine) {
        if (!machine.FollowsHubLoads() || module == machine.OwnModule() || module == machine.HubModule() ||
            machine.Install(module, false) != NO_ERROR)
            return false;
        machine.SetHubModule(module);
        return true;
    });
    HMODULE pinned = nullptr;
    if (adopted)
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                             reinterpret_cast<LPCWSTR>(module), &pinned);
}

template <typename Load>
HMODULE LoadLibraryServed(const std::string& line, LPCWSTR path, Load load) {
    const bool missing =
        NamesHub(path) && WithMachine(false, [](Machine& machine) { return machine.Script().libraryMissing; });
    return CallLoader<HMODULE>(line, missing ? ERROR_MOD_NOT_FOUND : NO_ERROR, [&] {
        const HMODULE module = load();
        const DWORD error = ::GetLastError();
        if (module)
            AdoptHub(path, module);
        ::SetLastError(error);
        return module;
    });
}

} // namespace

HMODULE WINAPI SimLoadLibraryW(LPCWSTR path) {
    return LoadLibraryServed("LoadLibraryW " + Narrow(path), path, [&] { return ::LoadLibraryW(path); });
}

HMODULE WINAPI SimLoadLibraryExW(LPCWSTR path, HANDLE file, DWORD flags) {
    return LoadLibraryServed("LoadLibraryExW " + Narrow(path) + " flags=" + Hex(flags), path,
                             [&] { return ::LoadLibraryExW(path, file, flags); });
}

// Only lookups in the stand-in are the machine's business.
FARPROC WINAPI SimGetProcAddress(HMODULE module, LPCSTR name) {
    if (!IsHub(module))
        return ::GetProcAddress(module, name);
    const bool byOrdinal = IS_INTRESOURCE(name);
    const std::string shown = byOrdinal ? "#" + std::to_string(LOWORD(name)) : std::string(name);
    const bool missing = !byOrdinal && WithMachine(false, [&](Machine& machine) {
        return machine.Script().missingProcs.count(shown) != 0;
    });
    return CallLoader<FARPROC>("GetProcAddress " + shown, missing ? ERROR_PROC_NOT_FOUND : NO_ERROR,
                               [&] { return ::GetProcAddress(module, name); });
}

BOOL WINAPI SimFreeLibrary(HMODULE module) {
    if (IsHub(module))
        Record("FreeLibrary " + Narrow(kHubLibraryName));
    return ::FreeLibrary(module);
}
