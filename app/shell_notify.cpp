#include "shell_notify.h"

#include <shlobj.h>

void NotifyShellOfNewVolume(const std::wstring& root) {
    ::SHChangeNotify(SHCNE_DRIVEREMOVED, SHCNF_PATHW, root.c_str(), nullptr);
    ::SHChangeNotify(SHCNE_DRIVEADD, SHCNF_PATHW, root.c_str(), nullptr);
}
