#include "instance_names.h"

const char kInstanceMutexName[] = "ZEVORAN SD Memory Card Format ";
const char kWindowMappingName[] = "ZEVORAN SD Memory Card Format(HWND) ";
