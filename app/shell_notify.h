#pragma once

#include <string>

// Tells the shell that the drive with this root ("E:\") went away and came
// back, so that it forgets the old volume and reads the new one.
void NotifyShellOfNewVolume(const std::wstring& root);
