#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "requests.h"
#include "unique_handle.h"

// A device opened on the machine.
struct DeviceHandle {
    Target kind = Target::kVolume;
    wchar_t letter = 0; // a volume's drive letter
    unsigned disk = 0;  // the disk of a volume or physical drive
    std::uint64_t position = 0;
    bool locked = false;
    bool stale = false; // opened under an earlier scenario

    // "volume:E", "disk:1" or "vwin32", as the log names it.
    std::string Name() const;
};

// The devices handed out: each is a real, unique kernel handle (an unnamed
// event), so that the program can pass it anywhere a handle goes.
class HandleTable {
public:
    // Null if the system gave no handle.
    HANDLE Open(const DeviceHandle& device);
    // Null when the handle is not one of the machine's.
    DeviceHandle* Find(HANDLE handle);
    // Closes the kernel handle; false when the handle is not one of the machine's.
    bool Close(HANDLE handle);
    // A new scenario leaves earlier handles good for nothing but closing.
    void MarkAllStale();

private:
    struct Entry {
        UniqueHandle event;
        DeviceHandle device;
    };
    std::map<HANDLE, Entry> m_entries;
};
