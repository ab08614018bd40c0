#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "device_classes.h"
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
    bool cdRom = false; // a disk handle on a CD-ROM, opened by its interface path
    bool canRead = false;  // opened for reading data, as a read or a read-access request needs
    bool canWrite = false; // opened for writing data

    // "volume:E", "disk:1", "cdrom:2" or "vwin32", as the log names it.
    std::string Name() const;
    // Whether the handle's rights allow a control code: the access its
    // bits 14 and 15 ask for (FILE_READ_ACCESS, FILE_WRITE_ACCESS).
    bool Allows(DWORD controlCode) const;
};

// A system object the machine stands in for: the process's token, or a
// program it pretended to start and that program's first thread.
struct SystemObject {
    enum Kind { kToken, kProcess, kThread };
    Kind kind = kToken;
    DWORD access = 0; // what a token was opened for

    // "token", "process" or "thread", as the log names it.
    std::string Name() const;
};

// A device information set of the device tree: the nodes with one interface class.
struct DeviceInfoSet {
    InterfaceClass interfaceClass = InterfaceClass::kNone;
    std::vector<DWORD> members; // DEVINSTs in enumeration order
    bool stale = false;         // made under an earlier scenario

    // "devinfo:volume", as the log names it.
    std::string Name() const;
};

// The handles handed out for devices or objects: each is a real, unique
// kernel handle (an unnamed event, signalled, so that a wait on it returns at
// once as on a device with no transfer pending or a program that has ended),
// which the program can pass anywhere a handle goes.
template <typename Item>
class HandleTable {
public:
    // Null if the system gave no handle.
    HANDLE Open(const Item& item) {
        UniqueHandle event(::CreateEventW(nullptr, TRUE, TRUE, nullptr));
        if (!event.IsValid())
            return nullptr;
        const HANDLE handle = event.Get();
        m_entries[handle] = Entry{std::move(event), item};
        return handle;
    }
    // Null when the handle is not one of the table's.
    Item* Find(HANDLE handle) {
        const auto found = m_entries.find(handle);
        return found == m_entries.end() ? nullptr : &found->second.item;
    }
    // Closes the kernel handle; false when the handle is not one of the table's.
    bool Close(HANDLE handle) { return m_entries.erase(handle) != 0; }
    std::size_t Count() const { return m_entries.size(); }
    template <typename Visit>
    void ForEach(Visit visit) {
        for (auto& [handle, entry] : m_entries)
            visit(entry.item);
    }

private:
    struct Entry {
        UniqueHandle event;
        Item item;
    };
    std::map<HANDLE, Entry> m_entries;
};

using DeviceTable = HandleTable<DeviceHandle>;
using ObjectTable = HandleTable<SystemObject>;
using DeviceSetTable = HandleTable<DeviceInfoSet>;
