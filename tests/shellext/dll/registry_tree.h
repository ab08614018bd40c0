#pragma once

#include <windows.h>

#include <set>
#include <string>

// A registry subtree as lines of text, one per key and one per value:
//     CLSID\{...}\InprocServer32
//     CLSID\{...}\InprocServer32 [ThreadingModel] = s Apartment
// with paths below the root they were read from, [] for a default value, s
// for REG_SZ and the type's number for any other. A missing key gives nothing.
using RegistryLines = std::set<std::wstring>;

RegistryLines ReadRegistryTree(HKEY root, const std::wstring& path);

bool KeyExists(HKEY root, const std::wstring& path);
