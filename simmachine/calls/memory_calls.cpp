// VirtualAlloc and VirtualFree, counted so that tests see every block released.
#include "machine.h"
#include "replacements.h"

LPVOID WINAPI SimVirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protection) {
    return Serve(LPVOID(nullptr), [&](Machine& machine, DWORD& error) {
        LPVOID block = nullptr;
        if (machine.Faults().Fails(Request::kVirtualAlloc))
            error = ERROR_NOT_ENOUGH_MEMORY;
        else if (!(block = ::VirtualAlloc(address, size, type, protection)))
            error = ::GetLastError();
        else if (!address || (type & MEM_RESERVE))
            machine.Allocations().insert(block); // a new region, not a commit inside one
        machine.Log().Add("VirtualAlloc bytes=" + std::to_string(size), block != nullptr);
        return block;
    });
}

BOOL WINAPI SimVirtualFree(LPVOID address, SIZE_T size, DWORD type) {
    return Serve(FALSE, [&](Machine& machine, DWORD& error) {
        const BOOL freed = ::VirtualFree(address, size, type);
        if (!freed)
            error = ::GetLastError();
        else if (type == MEM_RELEASE)
            machine.Allocations().erase(address);
        machine.Log().Add("VirtualFree", freed != FALSE);
        return freed;
    });
}
