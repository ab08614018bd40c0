#pragma once

// True when the process's token holds the built-in Administrators group
// (membership alone counts, whatever the group's attributes). A failing
// token call throws ErrorObject with origin 32.
bool IsUserAdministrator();
