#pragma once

#include "dd_library.h"
#include "test_files.h"

// bin/CARDLINK.dll, loaded from the test program's own folder.
class CardLinkLibrary : public DDLibrary {
public:
    CardLinkLibrary() : DDLibrary(OwnFolder() + L"CARDLINK.dll") {}
};
