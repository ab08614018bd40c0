#pragma once

#include <string>

// Names of the kernel objects that tie the formatter's instances together (the
// blank at the end belongs to the names): a mutex held by the running instance
// and a 4-byte mapping in which its dialog publishes its window handle. They
// are kept as 8-bit text.
extern const char kInstanceMutexName[];
extern const char kWindowMappingName[];

// The wide form the system calls take; the names are plain ASCII.
std::wstring WidenInstanceName(const char* name);
