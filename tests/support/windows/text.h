#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text helpers for the call log and the scenario: UTF-8 on the narrow side.
std::string Narrow(const wchar_t* text);
std::wstring Widen(const std::string& text);
// "0x" and upper-case hex digits, padded with zeros to at least `digits`.
std::string Hex(std::uint64_t value, int digits = 0);
// ASCII letters compared without case.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in hex digits of either case.
bool IsBracedGuid(std::wstring_view text);
