#pragma once

// The extension's resource ids; resource scripts read this file too.
#define IDS_PROJNAME 100         // the module's name, never shown
#define IDS_FORMAT_MENU_TEXT 101 // the context-menu item
#define IDS_FORMAT_HELP_TEXT 102 // its status-bar help

#define IDR_CARDVERB 101         // the registrar script, type "REGISTRY"
