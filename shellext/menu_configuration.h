#pragma once

#include <windows.h>

// What the installation may ask of the drive menu once the format item is in
// it: other items, named by their command ids, deleted or grayed.

enum MenuAction : DWORD {
    kMenuLeaveItems = 0,
    kMenuDeleteItems = 1,
    kMenuGrayItems = 2,
};

struct MenuConfiguration {
    static constexpr int kItemSlots = 4;
    UINT itemIds[kItemSlots] = {}; // 0: an empty slot
    DWORD action = kMenuDeleteItems; // a MenuAction; other values leave the items
};

// The configuration under HKEY_LOCAL_MACHINE; what is missing keeps its default.
MenuConfiguration ReadMenuConfiguration();

// Deletes or grays the configured items of menu; an item that is not there is no fault.
void ApplyMenuConfiguration(HMENU menu, const MenuConfiguration& configuration);
