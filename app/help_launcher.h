#pragma once

#include <string>

// Starts the HTML help viewer on the help file and does not wait for it.
// The viewer is taken from the system's Windows folder by its full path,
// never found through the search path (the program may run elevated), and
// the file's path is quoted, so that folders with blanks open the right
// file. Whether the viewer started is not reported.
void LaunchHelp(const std::wstring& helpFilePath);
