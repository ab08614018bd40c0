// The exports through which tests drive the machine. Each is marked for
// export here, so that every library that holds the machine offers them.
#include <cstring>
#include <type_traits>

#include "control_requests.h"
#include "host_path.h"
#include "machine.h"
#include "sim_api.h"
#include "text.h"

extern "C" {
__declspec(dllexport) int __cdecl SimLoadScenario(const char* text);
__declspec(dllexport) int __cdecl SimInstall(HMODULE module);
__declspec(dllexport) void __cdecl SimUninstall();
__declspec(dllexport) void __cdecl SimUninstallModule(HMODULE module);
__declspec(dllexport) int __cdecl SimGetLog(char* buffer, int size);
__declspec(dllexport) void __cdecl SimClearLog();
__declspec(dllexport) int __cdecl SimReadDisk(int disk, unsigned first, unsigned count, void* out);
__declspec(dllexport) int __cdecl SimWriteDisk(int disk, unsigned first, unsigned count, const void* in);
__declspec(dllexport) int __cdecl SimSaveDisk(int disk, const char* path);
__declspec(dllexport) int __cdecl SimOutstandingAllocations();
__declspec(dllexport) int __cdecl SimOpenHandles();
__declspec(dllexport) char* __cdecl SimControl(const char* request);
__declspec(dllexport) void __cdecl SimFreeReply(char* reply);
}

static_assert(std::is_same_v<decltype(&SimLoadScenario), SimLoadScenarioFn> &&
                  std::is_same_v<decltype(&SimInstall), SimInstallFn> &&
                  std::is_same_v<decltype(&SimUninstall), SimUninstallFn> &&
                  std::is_same_v<decltype(&SimUninstallModule), SimUninstallModuleFn> &&
                  std::is_same_v<decltype(&SimGetLog), SimGetLogFn> &&
                  std::is_same_v<decltype(&SimClearLog), SimClearLogFn> &&
                  std::is_same_v<decltype(&SimReadDisk), SimReadDiskFn> &&
                  std::is_same_v<decltype(&SimWriteDisk), SimWriteDiskFn> &&
                  std::is_same_v<decltype(&SimSaveDisk), SimSaveDiskFn> &&
                  std::is_same_v<decltype(&SimOutstandingAllocations), SimOutstandingAllocationsFn> &&
                  std::is_same_v<decltype(&SimOpenHandles), SimOpenHandlesFn> &&
                  std::is_same_v<decltype(&SimControl), SimControlFn> &&
                  std::is_same_v<decltype(&SimFreeReply), SimFreeReplyFn>,
              "the exports match what the client resolves");

namespace {

constexpr int kOutOfMemory = ERROR_NOT_ENOUGH_MEMORY;

// Backdoor access to a disk's sectors, whatever state the card is in.
template <typename Access>
int WithDiskRange(int number, unsigned first, unsigned count, Access access) {
    return WithMachine(kOutOfMemory, [&](Machine& machine) -> int {
        SimDisk* disk = number >= 0 ? machine.Disk(static_cast<unsigned>(number)) : nullptr;
        if (!disk)
            return ERROR_FILE_NOT_FOUND;
        if (!disk->InRange(first, count))
            return ERROR_SECTOR_NOT_FOUND;
        return static_cast<int>(access(disk->Store()));
    });
}

} // namespace

int __cdecl SimLoadScenario(const char* text) {
    return WithMachine(-1, [&](Machine& machine) { return machine.Load(text ? text : ""); });
}

int __cdecl SimInstall(HMODULE module) {
    return WithMachine(kOutOfMemory, [&](Machine& machine) { return static_cast<int>(machine.Install(module, false)); });
}

void __cdecl SimUninstall() {
    WithMachine(false, [](Machine& machine) {
        machine.Uninstall();
        return true;
    });
}

void __cdecl SimUninstallModule(HMODULE module) {
    WithMachine(false, [module](Machine& machine) {
        machine.Uninstall(module);
        return true;
    });
}

int __cdecl SimGetLog(char* buffer, int size) {
    return WithMachine(-1, [&](Machine& machine) {
        const std::string text = machine.Log().Text();
        if (buffer && size > 0 && text.size() < static_cast<std::size_t>(size))
            std::memcpy(buffer, text.c_str(), text.size() + 1);
        return static_cast<int>(text.size());
    });
}

void __cdecl SimClearLog() {
    WithMachine(false, [](Machine& machine) {
        machine.Log().Clear();
        return true;
    });
}

int __cdecl SimReadDisk(int disk, unsigned first, unsigned count, void* out) {
    return WithDiskRange(disk, first, count,
                         [&](DiskStore& store) { return store.Read(first, count, static_cast<std::uint8_t*>(out)); });
}

int __cdecl SimWriteDisk(int disk, unsigned first, unsigned count, const void* in) {
    return WithDiskRange(disk, first, count, [&](DiskStore& store) {
        return store.Write(first, count, static_cast<const std::uint8_t*>(in));
    });
}

int __cdecl SimSaveDisk(int disk, const char* path) {
    return WithDiskRange(disk, 0, 0, [&](DiskStore& store) {
        const UniqueHandle file = CreatePlainFile(Widen(path ? path : ""));
        return file.IsValid() ? store.SaveTo(file.Get()) : ::GetLastError();
    });
}

int __cdecl SimOutstandingAllocations() {
    return WithMachine(-1, [](Machine& machine) { return static_cast<int>(machine.Allocations().size()); });
}

int __cdecl SimOpenHandles() {
    return WithMachine(-1, [](Machine& machine) { return static_cast<int>(machine.OpenHandles()); });
}

char* __cdecl SimControl(const char* request) {
    try {
        const std::string reply = AnswerControlRequest(request ? request : "");
        char* copy = new char[reply.size() + 1];
        std::memcpy(copy, reply.c_str(), reply.size() + 1);
        return copy;
    } catch (...) {
        return nullptr;
    }
}

void __cdecl SimFreeReply(char* reply) {
    delete[] reply;
}
