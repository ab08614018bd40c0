#pragma once

#include "unique_handle.h"

namespace SdManager {

// The volume of a drive root ("E:\") by its volume GUID name, open for reading
// and writing without buffering, as SD bus commands need it; an invalid handle
// when the name cannot be found or the volume cannot be opened.
UniqueHandle OpenVolume(const wchar_t* root);

} // namespace SdManager
