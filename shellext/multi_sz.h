#pragma once

#include <cstddef>

// Lists of zero-terminated strings closed by an empty one, as the device tree
// gives compatible IDs and device relations.

// Device identifiers are ASCII; they compare without regard to ASCII case.
bool EqualsIgnoringCase(const wchar_t* left, const wchar_t* right);

// True when one entry of the list equals the string, ignoring case. The walk
// reads no character at or beyond the bound, even in a list that lacks its
// terminators there; an entry cut off by the bound matches nothing.
bool IsInMultiSz(const wchar_t* list, const wchar_t* string, std::size_t bound);

// True when the list's first entry, complete within the bound, equals the string ignoring case.
bool IsFirstInMultiSz(const wchar_t* list, const wchar_t* string, std::size_t bound);
