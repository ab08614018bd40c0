#pragma once

// The product version every deliverable carries in its version block and the
// About box shows. Plain macros: resource scripts read this file too.
#define CARDWELL_VERSION_MAJOR 1
#define CARDWELL_VERSION_MINOR 0
#define CARDWELL_VERSION_PATCH 0
#define CARDWELL_VERSION_BUILD 1

// 1, 0, 0, 1 as the fixed part of a version block takes it.
#define CARDWELL_VERSION_NUMBERS \
    CARDWELL_VERSION_MAJOR, CARDWELL_VERSION_MINOR, CARDWELL_VERSION_PATCH, CARDWELL_VERSION_BUILD

#define CARDWELL_STRINGIZE2(x) #x
#define CARDWELL_STRINGIZE(x) CARDWELL_STRINGIZE2(x)
// "1, 0, 0, 1", as version blocks write it.
#define CARDWELL_VERSION_TEXT                                                                  \
    CARDWELL_STRINGIZE(CARDWELL_VERSION_MAJOR) ", " CARDWELL_STRINGIZE(CARDWELL_VERSION_MINOR) \
    ", " CARDWELL_STRINGIZE(CARDWELL_VERSION_PATCH) ", " CARDWELL_STRINGIZE(CARDWELL_VERSION_BUILD)
// "1.0.0.1", as the setup program's name and the installed programs show it.
#define CARDWELL_VERSION_DOTTED                                                                \
    CARDWELL_STRINGIZE(CARDWELL_VERSION_MAJOR) "." CARDWELL_STRINGIZE(CARDWELL_VERSION_MINOR) \
    "." CARDWELL_STRINGIZE(CARDWELL_VERSION_PATCH) "." CARDWELL_STRINGIZE(CARDWELL_VERSION_BUILD)
// "1.0", as the About box shows it.
#define CARDWELL_VERSION_SHORT \
    CARDWELL_STRINGIZE(CARDWELL_VERSION_MAJOR) "." CARDWELL_STRINGIZE(CARDWELL_VERSION_MINOR)

// The maker's rights notice, as version blocks and the About box show it.
#define CARDWELL_RIGHTS_NOTICE "Copyright (C) 2026 ZEVORAN Corporation"
