// Holds a library loaded, as a running Explorer holds the extension, until its
// standard input ends: library_holder LIBRARY READY-FILE. Makes READY-FILE
// once the library is loaded; exits 1 when it cannot load it.
#include <windows.h>

#include "unique_handle.h"
#include "unique_module.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    const UniqueModule library(::LoadLibraryW(argv[1]));
    if (!library)
        return 1;
    const UniqueHandle ready(::CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    if (!ready.IsValid())
        return 1;
    char buffer[64];
    DWORD read = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) && read > 0) {
    }
    return 0;
}
