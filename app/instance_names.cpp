#include "instance_names.h"

const char kInstanceMutexName[] = "ZEVORAN SD Memory Card Format ";
const char kWindowMappingName[] = "ZEVORAN SD Memory Card Format(HWND) ";

std::wstring WidenInstanceName(const char* name) {
    std::wstring wide;
    for (; *name; ++name)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*name)));
    return wide;
}
