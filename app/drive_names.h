#pragma once

#include <string>

// Drives by number, as the device manager counts them: A: is 1, Z: is 26.
constexpr int kFirstDrive = 1;
constexpr int kLastDrive = 26;

// The number of the drive a name starts with ("E:" or "E:\" is 5); 0 for an empty name.
inline int DriveNumber(const std::wstring& name) {
    return name.empty() ? 0 : name[0] - L'@';
}

// The volume root of a drive: "E:\" for 5.
inline std::wstring DriveRoot(int driveNumber) {
    return {static_cast<wchar_t>(L'@' + driveNumber), L':', L'\\'};
}
