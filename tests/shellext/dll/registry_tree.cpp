#include "registry_tree.h"

#include "registry_walk.h"
#include "unique_reg_key.h"

RegistryLines ReadRegistryTree(HKEY root, const std::wstring& path) {
    RegistryLines lines;
    WalkRegistry(root, path, [&](const RegistryEntry& entry) {
        const std::wstring key = entry.keyPath.empty() ? path : path + L"\\" + entry.keyPath;
        if (!entry.isValue)
            lines.insert(key);
        else
            lines.insert(key + L" [" + entry.name + L"] = " +
                         (entry.type == REG_SZ ? L"s " + StringOf(entry) : std::to_wstring(entry.type)));
    });
    return lines;
}

bool KeyExists(HKEY root, const std::wstring& path) {
    UniqueRegKey key;
    return ::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
}
