#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// One key or one value of a registry subtree as a walk meets it. Key paths
// are relative to the subtree's root: empty for the root itself.
struct RegistryEntry {
    std::wstring keyPath;
    bool isValue = false;
    std::wstring name; // the value's; empty for the default value
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Visits the key at path below root and everything under it, each key before
// its values and subkeys. False, and nothing visited, when the key is missing.
bool WalkRegistry(HKEY root, const std::wstring& path, const std::function<void(const RegistryEntry&)>& visit);

// The text of a REG_SZ value, without its terminator.
std::wstring StringOf(const RegistryEntry& value);
